#include "core/app_theme.h"

namespace orvane {

const AppTheme &AppTheme::dark()
{
    static const AppTheme theme;
    return theme;
}

AppTheme *AppTheme::create(QQmlEngine *, QJSEngine *)
{
    // One instance owned by C++, shared by every engine.
    static AppTheme *instance = [] {
        auto *t = new AppTheme;
        QJSEngine::setObjectOwnership(t, QJSEngine::CppOwnership);
        return t;
    }();
    return instance;
}

} // namespace orvane
