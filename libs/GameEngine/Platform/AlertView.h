#pragma once
// An alert with a title, a message, a cancel button and other buttons,
// shown as one desktop message box (SDL_ShowMessageBox) that waits for the
// player's choice. The cancel button is button 0 and the Escape default;
// the other buttons follow in order, the first of them the Return default
// (the cancel button when there is no other). The chosen button's index
// goes to the clicked handler.
//
// Where no box can be shown (SDL video not started, the offscreen or dummy
// video driver of headless runs, or the box failing) and where the box is
// closed without a button, the alert counts as cancelled: the handler hears
// the cancel button's index (nothing when the alert has no cancel button).
//
// Tests replace the box with a presenter of their own; the replacement is
// dropped when singletons are reset.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Ref.h"

class AlertView : public Object {
public:
    using ClickedHandler = std::function<void(int buttonIndex)>;
    // Shows the alert and answers the chosen button's index, or nothing
    // when no box could be shown.
    using Presenter = std::function<std::optional<int>(const AlertView& alert)>;

    bool initWithTitle(const std::string& title, const std::string& message, ClickedHandler clicked,
                       const std::optional<std::string>& cancelButtonTitle,
                       const std::vector<std::string>& otherButtonTitles);

    // Shows the alert, waits for the choice and tells the clicked handler.
    void show();

    const std::string& title() const { return _title; }
    const std::string& message() const { return _message; }
    // Every button's text by index: the cancel button first, when there is one.
    const std::vector<std::string>& buttonTitles() const { return _buttonTitles; }
    // 0 with a cancel button, -1 without.
    int cancelButtonIndex() const { return _hasCancelButton ? 0 : -1; }

    // Puts a presenter in place of the message box; null restores the box.
    static void setPresenter(Presenter presenter);

private:
    static std::optional<int> showMessageBox(const AlertView& alert);

    std::string _title;
    std::string _message;
    std::vector<std::string> _buttonTitles;
    bool _hasCancelButton = false;
    ClickedHandler _clicked;
};
