// The settings dialog's scaling to the screen.

#include <QGuiApplication>
#include <QScreen>

#include "common/clientlog.h"
#include "common/vonncommon.h"
#include "look/widgetscale.h"
#include "setting.h"
#include "settingscale.h"

// Fits the dialog and its children to the screen. The first screen's logical DPI becomes a rate,
// and that rate, the available area and the dialog's current size give the two factors and the
// final size. With no screen listed it returns early and nothing is resized.
void setting::refreshDPI() {
    const int availableWidth = vonnCommon::getPcWidth();
    const int availableHeight = vonnCommon::getPcHeight();
    CLIENT_LOG_INFO("pc dpi width {} height is {}", availableWidth, availableHeight);

    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.isEmpty()) {
        CLIENT_LOG_WARN("no screen to scale for");
        return;
    }
    const double dpi = screens.constFirst()->logicalDotsPerInch();
    CLIENT_LOG_INFO("set ui dpi scale is {}", dpi);
    const double rate = kozu::scanner::settingDpiRate(dpi);
    CLIENT_LOG_INFO("set ui dpi objectRate is {}", rate);

    const kozu::scanner::SettingScale scale =
        kozu::scanner::settingScaleFor(availableWidth, availableHeight, width(), height(), rate);
    // The factors are already final here; the loop repeats one log line per fitting step.
    for (int step = 0; step < scale.fitSteps; ++step) {
        CLIENT_LOG_INFO("wi scale {} hei scale {}", scale.fx, scale.fy);
    }

    // Children are scaled before the dialog is resized, so the next log line still reports the old
    // width and height.
    changeObjectSize(*this, scale.fx, scale.fy);
    CLIENT_LOG_INFO("set ui width {} scale {} height {} scale {}", width(), scale.fx, height(),
                    scale.fy);
    resize(scale.width, scale.height);
    CLIENT_LOG_INFO("reset set ui width {} height {}", width(), height());
}

void setting::changeObjectSize(const QObject& o, double f) {
    changeObjectSize(o, f, f);
}

void setting::changeObjectSize(const QObject& o, double fx, double fy) {
    kozu::scanner::scaleChildWidgets(o, fx, fy);
}
