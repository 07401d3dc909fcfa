#pragma once
// One row of the more-games list: the entry's preview, title, description,
// store button and (for an entry with a trailer) trailer button, added to
// the list layer. The preview comes from the bundle, else the documents
// folder, else a download into the documents folder (shown the frame after
// it arrives). Image names and trailer ids come from outside data: a name
// that is not a plain file name gives no preview, an id that is not plain
// gives no trailer button, each with a log line. The store button opens the
// entry's store page as an affiliate link ("MOREGAMES"); the trailer button
// plays the trailer with the music stopped, and the soundtrack starts again
// when the trailer closes.

#include <string>

#include "CCLabelBMFont.h"
#include "CCSprite.h"
#include "GameEngineDownload.h"
#include "GameEngineMoreGamesNode.h"
#include "GameEngineVideoViewController.h"

class CCNode;

class GameEngineMoreGamesRow : public Object,
                               public GameEngineDownloadDelegate,
                               public GameEngineVideoViewControllerDelegate {
public:
    explicit GameEngineMoreGamesRow(GameEngineMoreGamesNode* entry) : _entry(entry) {}

    // Whether a trailer id may go into the embed address: 1 to 64 of
    // A-Z a-z 0-9 _ -.
    static bool isSafeTrailerId(const std::string& id);

    // Sets the row up on the layer; NO when it is not listed (no store link,
    // or no image anywhere and downloads disabled).
    bool addToLayer(CCNode* layer);
    // Loads the preview when not loaded yet.
    void updateImage();
    void downloadFinished(GameEngineDownload* download) override;
    void removeFromLayer();
    void setYPosition(int32_t y);
    // YES when the row acted on the tap.
    bool handleTouch(const CGPoint& point);
    // The trailer has closed: the menu's soundtrack starts again.
    void videoViewControllerDidFinish() override;

    GameEngineMoreGamesNode* entry() const { return _entry.get(); }
    CCSprite* preview() const { return _preview.get(); }
    CCSprite* spriteGetIt() const { return _spriteGetIt.get(); }
    CCSprite* spriteTrailer() const { return _spriteTrailer.get(); }
    CCLabelBMFont* title() const { return _title.get(); }
    const std::string& image() const { return _image; }
    // The trailer's page address, "" without a usable trailer.
    std::string trailerAddress() const;

private:
    Ref<GameEngineMoreGamesNode> _entry;
    CCNode* _layer = nullptr;
    Ref<CCSprite> _preview, _spriteGetIt, _spriteTrailer;
    Ref<CCLabelBMFont> _title, _description;
    Ref<GameEngineDownload> _download;
    int32_t _yPos = 0;
    std::string _image;
    float _scaleFactor = 1.0f;
};
