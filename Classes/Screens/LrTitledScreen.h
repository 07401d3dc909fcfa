#pragma once
// The paged screens with a title and a Back button: pack and track
// selection and the garage. The title drops in when the screen shows and
// moves up out of view when the screen is left; the back key acts as Back
// while the screen shows.

#include "GameEngineImageButton.h"
#include "GameEngineLabel.h"
#include "LrPagedScreen.h"

class LrTitledScreen : public LrPagedScreen<GameEngineMenuLayer> {
public:
    void setProperty(const std::string& name, CCNode* node) override;
    // A tap on Back.
    virtual void btnBackClicked(Object* sender) = 0;
    // While shown: a tap on Back, YES; otherwise NO.
    bool onBackKey() override;

    GameEngineImageButton* btnBack = nullptr;
    GameEngineLabel* lbTitle = nullptr;

protected:
    // The title raised by 100 points, then a back-out move down by 100 over 0.3 s.
    void slideTitleIn();
    // A back-in move of the title up by 100 points over the duration.
    void moveTitleUp(double duration);
};
