#pragma once

class QWidget;

namespace kozu::scanner {

// The window a box or dialog belongs to: the top-level window of `hint`
// when given, otherwise the application's active window, otherwise the
// client's visible main window; null when there is none (at start-up,
// before the main window is shown).
QWidget* boxOwner(QWidget* hint = nullptr);

// Makes the top-level `box` belong to `owner`'s window (boxOwner(owner)):
// the window manager keeps it above that window (transient for it), and it
// is centred on it. A box without an owner is centred on the primary screen.
// Call it before the box is shown. Works for boxes made without a parent
// (single instances that outlive a main window) as well. An owned box no
// longer counts for Qt's quit-on-last-window rule: a box that must end the
// process when it closes keeps no owner.
void ownBox(QWidget* box, QWidget* owner = nullptr);

// Centres the top-level `box` on `owner`'s window, or on the primary screen
// when `owner` is null.
void centreBox(QWidget* box, QWidget* owner);

// True when the top-level `box` belongs to `owner`'s window already
// (transient for it), as ownBox leaves it.
bool isOwnedBy(const QWidget* box, const QWidget* owner);

}  // namespace kozu::scanner
