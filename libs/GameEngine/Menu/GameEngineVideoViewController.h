#pragma once
// Plays a promoted game's trailer. The trailer page is a black page with the
// video service's player across its width (240 pixels high, centred) that
// starts by itself. There is no web view in the game's window here: the
// page's player address goes to the desktop's browser, and the controller
// closes again at once, telling its delegate that the trailer is done.

#include <string>

#include "Ref.h"

// Told when the trailer's controller has closed.
class GameEngineVideoViewControllerDelegate {
public:
    virtual ~GameEngineVideoViewControllerDelegate() = default;
    virtual void videoViewControllerDidFinish() = 0;
};

class GameEngineVideoViewController : public Object {
public:
    // The page around a trailer address (its one %s).
    static constexpr const char* kPageFormat =
        "<html><head><style type=\"text/css\">"
        "iframe {position:absolute; top:50%; margin-top:-130px;} "
        "body {background-color:#000; margin:0;}"
        "</style></head><body>"
        "<iframe width=\"100%\" height=\"240px\" src=\"%s?autoplay=1\" frameborder=\"0\" allowfullscreen></iframe>"
        "</body></html>";

    // The page of a trailer address.
    static std::string pageForAddress(const std::string& address);
    // The address the page's player loads.
    std::string playerAddress() const { return _videoURL + "?autoplay=1"; }

    // Shows the trailer over the game (viewDidLoad), then closes.
    void present();
    void viewDidLoad() { embedYouTube(); }
    // Builds the page for `videoURL` and hands its player to the browser.
    void embedYouTube();
    // Closes the controller and tells the delegate.
    void closeModal();
    bool prefersStatusBarHidden() const { return true; }

    const std::string& videoURL() const { return _videoURL; }
    void setVideoURL(const std::string& url) { _videoURL = url; }
    const std::string& videoHTML() const { return _videoHTML; }
    void setVideoHTML(const std::string& html) { _videoHTML = html; }
    GameEngineVideoViewControllerDelegate* delegate() const { return _delegate; }
    void setDelegate(GameEngineVideoViewControllerDelegate* delegate) { _delegate = delegate; }

private:
    std::string _videoURL;
    std::string _videoHTML;
    GameEngineVideoViewControllerDelegate* _delegate = nullptr;
};
