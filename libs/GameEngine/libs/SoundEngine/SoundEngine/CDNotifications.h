#pragma once
// Notifications of the sound engine. The engine sits below the scene graph,
// so it hands its notifications to one sink that the layer above installs
// (and forwards to its notification centre); with no sink they are dropped.

#include <functional>
#include <string>

extern const char* const kCDN_BadAlContext;
extern const char* const kCDN_AsynchLoadComplete;

using CDNotificationSink = std::function<void(const std::string& name)>;

// Replaces the sink; an empty sink drops notifications.
void CDSetNotificationSink(CDNotificationSink sink);
// Hands a notification to the sink on the calling thread.
void CDPostNotification(const std::string& name);
