#pragma once
// The pause screen over the paused race: continue, restart, back to the
// pack's track selection and the garage. Each button acts at once. Z 10.

#include "GameEngineImageButton.h"
#include "LrBase.h"

class LrPause : public LrBase {
public:
    void initLayer() override;
    void show() override;
    void hide() override;
    void setProperty(const std::string& name, CCNode* node) override;
    SEL_CallFuncO clickHandler(std::string_view selector) const override;

    void btnPlayClicked(Object* sender);
    void btnRestartClicked(Object* sender);
    void btnBackClicked(Object* sender);
    void btnGarageClicked(Object* sender);

    GameEngineImageButton* btnPlay = nullptr;
    GameEngineImageButton* btnBack = nullptr;
    GameEngineImageButton* btnRestart = nullptr;
    GameEngineImageButton* btnGarage = nullptr;
};
