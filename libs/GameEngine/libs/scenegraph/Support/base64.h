#pragma once
// Standard base64 (RFC 4648 alphabet) decoding.

// Decodes into out, which holds at least inLength * 3 / 4 bytes, and stores the
// number of bytes written in *outLength. Characters outside the alphabet are
// skipped; decoding stops at the first "=". Returns 0 on success, 1 when the
// final group lacks bits (one character before the "=").
int base64Decode(const unsigned char* in, unsigned int inLength, unsigned char* out, unsigned int* outLength);

// Decodes into a new malloc buffer that the caller frees with free(). Returns
// the decoded length; an empty result is 0 with *out on a buffer, a decoding
// error or an allocation failure 0 with *out null.
int ccBase64DecodeToBuffer(const unsigned char* in, unsigned int inLength, unsigned char** out);
