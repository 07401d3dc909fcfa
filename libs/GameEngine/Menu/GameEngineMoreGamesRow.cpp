/*
 * Shows one entry of the more-games data as a row of sprites and labels on a given layer.
 * addToLayer makes the title, description, store button and trailer button and finds the preview
 * image in the bundle or documents, or starts a download into documents whose completion calls
 * updateImage. setYPosition lays every part out around the row's centre y, and handleTouch maps a
 * tap to the store or to the trailer video. removeFromLayer takes everything off and detaches the
 * download.
 */
#include "GameEngineMoreGamesRow.h"

#include <cstdio>

#include "AppPaths.h"
#include "FileIO.h"
#include "GameEngineAffiliate.h"
#include "GameEngineAudio.h"
#include "GameEngineDevice.h"
#include "GameEngineSettings.h"
#include "Log.h"

// Accepts 1 to 64 ASCII letters, digits, underscores or hyphens; only such ids are appended to the
// embed address.
bool GameEngineMoreGamesRow::isSafeTrailerId(const std::string& id) {
    if (id.empty() || id.size() > 64) return false;
    for (unsigned char c : id)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
            return false;
    return true;
}

std::string GameEngineMoreGamesRow::trailerAddress() const {
    // An empty result means no trailer; callers test for it.
    if (!_entry || !_entry->trailerPath || !isSafeTrailerId(*_entry->trailerPath)) return "";
    return std::string(kTrailerEmbedAddress) + *_entry->trailerPath;
}

bool GameEngineMoreGamesRow::addToLayer(CCNode* layer) {
    // Returns false, and the row is not listed, when the entry, layer or a non-empty store path is
    // missing.
    if (!_entry || !layer || !_entry->iTunesPath || _entry->iTunesPath->empty()) return false;
    _layer = layer;
    const std::optional<std::string>& name =
        GameEngineDevice::Instance()->isRetinaDevice() ? _entry->imageHD : _entry->imageSD;
    _image.clear();
    // An unusable name is logged and treated as no image.
    if (name && GameEngineMoreGamesNode::isSafeImageName(*name)) _image = *name;
    else if (name) VMLog("GameEngineMoreGames: no preview for '%s': unusable image name", _entry->appID.c_str());
    // A local file gives the preview now; with downloads disabled the row is rejected; otherwise
    // the image is fetched and the row shows without a preview until it arrives.
    if (!_image.empty() && (fileExists(AppPaths::bundlePath(_image)) || fileExists(AppPaths::documentPath(_image)))) {
        updateImage();
    } else if (_entry->downloadDisabled) {
        return false;
    } else if (!_image.empty()) {
        _download = GameEngineDownload::downloadFrom(std::string(kMoreGamesImageHost) + _image, AppPaths::documentPath(_image));
        _download->setDelegate(this);
        _download->start();
    }
    _title = CCLabelBMFont::labelWithString(_entry->textHeader.value_or(""), "americanPurposeBig.fnt");
    if (_title) {
        // Title and description are anchored at their left edge, so x 225 is where their text
        // starts.
        _title->setAnchorPoint(CGPoint{0, 0.5});
        _title->setColor(ccColor3B{0, 0, 0});
        layer->addChild(_title.get());
    }
    _description = CCLabelBMFont::labelWithString(_entry->textDescription.value_or(""), "americanPurposeSmall.fnt");
    if (_description) {
        _description->setAnchorPoint(CGPoint{0, 0});
        _description->setColor(ccColor3B{0, 0, 0});
        layer->addChild(_description.get());
    }
    _spriteGetIt = CCSprite::spriteWithFile("buttonBuy.png");
    if (_spriteGetIt) layer->addChild(_spriteGetIt.get());
    _spriteTrailer = CCSprite::spriteWithFile("watchTrailer.png");
    if (_spriteTrailer) {
        layer->addChild(_spriteTrailer.get());
        if (_entry->trailerPath && !_entry->trailerPath->empty() && !isSafeTrailerId(*_entry->trailerPath))
            VMLog("GameEngineMoreGames: no trailer for '%s': unusable trailer id", _entry->appID.c_str());
        // Hidden when there is no usable trailer id.
        _spriteTrailer->setVisible(!trailerAddress().empty());
    }
    return true;
}

void GameEngineMoreGamesRow::updateImage() {
    // The preview is made once, and not after removeFromLayer has cleared the layer.
    if (_preview || _image.empty() || !_layer) return;
    const std::string bundled = AppPaths::bundlePath(_image);
    const std::string documents = AppPaths::documentPath(_image);
    // The bundled copy is preferred over a downloaded one.
    if (fileExists(bundled)) {
        VMLog("GameEngineMoreGames: use pre-bundled more games image '%s'", _image.c_str());
        _preview = CCSprite::spriteWithFile(_image);
    } else if (fileExists(documents)) {
        VMLog("GameEngineMoreGames: use downloaded more games image '%s'", _image.c_str());
        _preview = CCSprite::spriteWithFile(documents);
        if (!_preview) {
            // A damaged download: removed so that the next show fetches it again.
            VMLog("GameEngineMoreGames: removing undecodable image '%s'", _image.c_str());
            std::remove(documents.c_str());
        }
    }
    if (!_preview) return;
    const double height = _preview->contentSize().height;
    // Scaled to 120 points high at s 1, e.g. a 240 high image gets scale 0.5.
    if (height > 0) _preview->setScale(float((140 * _scaleFactor - 20 * _scaleFactor) / height));
    _layer->addChild(_preview.get());
    // Placed at the row's last y, since a download can finish after layout.
    setYPosition(_yPos);
}

void GameEngineMoreGamesRow::downloadFinished(GameEngineDownload* download) {
    if (download && download->isFinished() && !download->hasFailed()) {
        VMLog("GameEngineMoreGamesNode: Downloaded image '%s'", _image.c_str());
        updateImage();
    } else {
        // No file is kept, so the next show starts another download.
        VMLog("GameEngineMoreGamesNode: Failed to download '%s'", _image.c_str());
    }
}

void GameEngineMoreGamesRow::removeFromLayer() {
    for (Ref<CCSprite>* sprite : {&_preview, &_spriteGetIt, &_spriteTrailer}) {
        if (*sprite) (*sprite)->removeFromParentAndCleanup(true);
        *sprite = nullptr;
    }
    for (Ref<CCLabelBMFont>* label : {&_title, &_description}) {
        if (*label) (*label)->removeFromParentAndCleanup(true);
        *label = nullptr;
    }
    // Detached so a download that finishes later no longer calls into this row.
    if (_download) _download->setDelegate(nullptr);
    _download = nullptr;
    _image.clear();
    _layer = nullptr;
}

// Example, y 230 and s 1: preview at (120,230), title at (225,275), description at (225,215), both
// buttons at y 186.
void GameEngineMoreGamesRow::setYPosition(int32_t y) {
    _yPos = y;
    const double s = _scaleFactor;
    if (_preview) _preview->setPosition(CGPoint{120 * s, double(y)});
    if (_title) _title->setPosition(CGPoint{225 * s, y + 45 * s});
    if (_description) _description->setPosition(CGPoint{225 * s, y - 15 * s});
    if (_spriteGetIt) _spriteGetIt->setPosition(CGPoint{270 * s, y - 44 * s});
    if (_spriteTrailer) _spriteTrailer->setPosition(CGPoint{390 * s, y - 44 * s});
}

bool GameEngineMoreGamesRow::handleTouch(const CGPoint& point) {
    if (!_entry) return false;
    const double s = _scaleFactor;
    // Without a preview the row is as high as it would be with one.
    const double h = _preview ? _preview->contentSize().height * _preview->scale() : 120 * s;
    const double py = _preview ? _preview->position().y : _yPos;
    // Without a store button the store rectangle is empty and the trailer's
    // starts at the row's left edge.
    const CGPoint g = _spriteGetIt ? _spriteGetIt->position() : CGPointZero;
    const double gw = _spriteGetIt ? _spriteGetIt->contentSize().width : 0;
    // Hit band is the preview's height plus 5 points each side: centre 230 and height 120 give 165
    // up to 295.
    const double y0 = py / s - h / 2 / s - 5, height = h / s + 10;
    // The store rectangle runs from x 0 to the store button's right edge, e.g. 270 + 100/2 = 320.
    const double storeWidth = g.x / s + gw / 2 / s;
    auto inside = [&](double x0, double width) {
        return point.x >= x0 && point.x < x0 + width && point.y >= y0 && point.y < y0 + height;
    };
    // The store rectangle is tested first, so it wins over the trailer.
    if (inside(0, storeWidth)) {
        GameEngineAudio::Instance()->playEffect("click.wav");
        GameEngineAffiliate::Instance()->openAffiliateFor(*_entry->iTunesPath, "MOREGAMES");
        return true;
    }
    const std::string trailer = trailerAddress();
    // The trailer rectangle runs from the store rectangle's right edge to the screen width.
    if (!trailer.empty() && inside(storeWidth, GameEngineDevice::Instance()->logicalScreenSize().width / s)) {
        GameEngineAudio::Instance()->playEffect("click.wav");
        Ref<GameEngineVideoViewController> controller = makeRef<GameEngineVideoViewController>();
        controller->setVideoURL(trailer);
        controller->setDelegate(this);
        // Background music is stopped before the video plays.
        GameEngineAudio::Instance()->stopBackgroundMusic(false);
        controller->present();
        return true;
    }
    return false;
}

// After the video the soundtrack restarts looping at full volume.
void GameEngineMoreGamesRow::videoViewControllerDidFinish() {
    GameEngineAudio* audio = GameEngineAudio::Instance();
    audio->stopBackgroundMusic(false);
    audio->playBackgroundMusic("soundtrack.mp3", true);
    audio->setBackgroundMusicVolume(1.0f);
}
