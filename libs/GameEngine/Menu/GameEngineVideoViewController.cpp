/*
 * Presenting runs viewDidLoad, which builds the trailer page and hands the player address to the
 * app's URL opener, then closes at once, so the delegate hears of the finish inside the same
 * present call.
 */
#include "GameEngineVideoViewController.h"

#include "GameEngineAppServices.h"

std::string GameEngineVideoViewController::pageForAddress(const std::string& address) {
    const std::string format = kPageFormat;
    const size_t at = format.find("%s");
    // Replaces the format's first %s with the address, keeping the text on both sides of it.
    return format.substr(0, at) + address + format.substr(at + 2);
}

void GameEngineVideoViewController::present() {
    // Held while it shows; the browser has the page once it is loaded.
    Ref<GameEngineVideoViewController> self(this);
    viewDidLoad();
    closeModal();
}

void GameEngineVideoViewController::embedYouTube() {
    _videoHTML = pageForAddress(_videoURL);
    GameEngineAppServices::Instance()->openURL(playerAddress());
}

void GameEngineVideoViewController::closeModal() {
    if (_delegate) _delegate->videoViewControllerDidFinish();
}
