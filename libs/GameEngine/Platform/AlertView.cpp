#include "AlertView.h"

#include <SDL.h>

#include <cstring>

#include "Log.h"
#include "Singletons.h"

namespace {
AlertView::Presenter& replacedPresenter() {
    static AlertView::Presenter presenter;
    return presenter;
}
}  // namespace

bool AlertView::initWithTitle(const std::string& title, const std::string& message, ClickedHandler clicked,
                              const std::optional<std::string>& cancelButtonTitle,
                              const std::vector<std::string>& otherButtonTitles) {
    _title = title;
    _message = message;
    _clicked = std::move(clicked);
    _hasCancelButton = cancelButtonTitle.has_value();
    _buttonTitles.clear();
    if (cancelButtonTitle) _buttonTitles.push_back(*cancelButtonTitle);
    _buttonTitles.insert(_buttonTitles.end(), otherButtonTitles.begin(), otherButtonTitles.end());
    return true;
}

void AlertView::setPresenter(Presenter presenter) {
    Singletons::registerReset("AlertView.presenter", [] { replacedPresenter() = nullptr; });
    replacedPresenter() = std::move(presenter);
}

void AlertView::show() {
    // The handler may drop the last other hold on this alert.
    Ref<AlertView> keep(this);
    // A copy, so that a presenter that replaces itself is not destroyed while it runs.
    Presenter presenter = replacedPresenter();
    std::optional<int> chosen = presenter ? presenter(*this) : showMessageBox(*this);
    int index = chosen.value_or(-1);
    // Not shown, closed without a button, or an index the alert does not have: cancelled.
    if (index < 0 || index >= int(_buttonTitles.size())) index = cancelButtonIndex();
    if (index >= 0 && _clicked) _clicked(index);
}

std::optional<int> AlertView::showMessageBox(const AlertView& alert) {
    // Headless runs have no desktop to show a box on; without this check SDL
    // would still open one on the desktop's display.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return std::nullopt;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) return std::nullopt;

    std::vector<SDL_MessageBoxButtonData> buttons;
    const int returnDefault = alert._buttonTitles.size() > 1 && alert._hasCancelButton ? 1 : 0;
    for (size_t i = 0; i < alert._buttonTitles.size(); ++i) {
        Uint32 flags = 0;
        if (int(i) == alert.cancelButtonIndex()) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        if (int(i) == returnDefault) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        buttons.push_back(SDL_MessageBoxButtonData{flags, int(i), alert._buttonTitles[i].c_str()});
    }
    SDL_MessageBoxData data{};
    data.flags = SDL_MESSAGEBOX_INFORMATION | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    data.window = SDL_GL_GetCurrentWindow();
    data.title = alert._title.c_str();
    data.message = alert._message.c_str();
    data.numbuttons = int(buttons.size());
    data.buttons = buttons.data();
    int chosen = -1;
    if (SDL_ShowMessageBox(&data, &chosen) != 0) {
        VMLog("AlertView: cannot show the message box: %s", SDL_GetError());
        return std::nullopt;
    }
    return chosen;
}
