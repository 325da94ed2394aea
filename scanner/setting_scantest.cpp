// The scan-test page's values that the main window reads after a test scan.

#include <QSpinBox>

#include "setting.h"
#include "settingform.h"

bool setting::getScanTestRoi(QRect& rect) {
    rect = m_roiRectTestPic;
    return true;
}

QStringList setting::getScanTestPar() {
    return {QString::number(ui->spPMD->value()), QString::number(ui->spMMD->value())};
}
