#pragma once
// Notifications of the sound engine. The engine sits below the scene graph,
// so it hands its notifications to one sink that the layer above installs
// (and forwards to its notification centre); with no sink they go nowhere
// else. Objects of the sound stack itself observe them here: a post calls
// the matching observers first, on the posting thread.

#include <functional>
#include <string>

extern const char* const kCDN_BadAlContext;
extern const char* const kCDN_AsynchLoadComplete;

using CDNotificationSink = std::function<void(const std::string& name)>;

// Replaces the sink; an empty sink drops notifications.
void CDSetNotificationSink(CDNotificationSink sink);
// Calls the observers of the name, then hands the notification to the sink,
// on the calling thread.
void CDPostNotification(const std::string& name);

// Adds an observer of one name for the owner; the owner removes all of its
// observers before it goes. A removal waits for a call in progress, so an
// owner's callback never runs once its removal returned.
void CDAddObserver(const void* owner, const std::string& name, std::function<void()> callback);
void CDRemoveObserver(const void* owner);
