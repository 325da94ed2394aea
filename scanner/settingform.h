#pragma once

// The settings dialog's form: the widget tree of setting.ui (one per build
// flavour) with a retranslateUi that resets the combo boxes.
//
// Running retranslateUi on the live dialog puts every combo box back to the
// form's own items: each is cleared and refilled in the form's order, so the
// first item ends up current, whatever items the device set-up had placed
// there. The form compiler only renames existing items, so the reset is done
// here from the same source texts, translated in the context "setting".

#include <QStringList>
#include <QVector>

#include "ui_setting.h"

class QComboBox;

class settingForm : public Ui_setting {
public:
    // Texts, tool tips, group and page titles through the form compiler's
    // code, then the combo boxes reset to their translated items.
    void retranslateUi(QWidget* setting);

    struct ComboItems {
        QComboBox* combo;
        QStringList sourceTexts;  // untranslated, in the form's order
    };
    // The form's combo boxes in the order of the form, with their items.
    QVector<ComboItems> comboItems() const;
};
