#pragma once

// Helpers shared by the settings dialog's tests.

#include <QComboBox>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace kozutest::settingkit {

// A work area large enough that the dialog keeps its scaled size.
inline constexpr int kWideWorkArea = 4000;

// A child widget of the dialog by its object name; null when there is none.
template <typename T = QWidget>
T* child(QWidget* dialog, const char* name) {
    return dialog->findChild<T*>(QString::fromLatin1(name));
}

// The texts of a combo box's items, in order.
inline QStringList itemsOf(QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) {
        items << combo->itemText(i);
    }
    return items;
}

}  // namespace kozutest::settingkit
