#pragma once

#include <QColor>
#include <QObject>
#include <QQmlEngine>
#include <QStringList>

namespace orvane {

// The app's one theme: dark, derived from the accent blue, with a font family that covers Myanmar
// script (Noto Sans Myanmar, after Noto Sans for Latin) and the Material Icons font for icons.
class AppTheme : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor accent MEMBER accent CONSTANT)
    Q_PROPERTY(QColor primary MEMBER accent CONSTANT)
    Q_PROPERTY(QColor surface MEMBER surface CONSTANT)
    Q_PROPERTY(QColor background MEMBER background CONSTANT)
    Q_PROPERTY(QColor field MEMBER field CONSTANT)
    Q_PROPERTY(QColor fieldBorder MEMBER fieldBorder CONSTANT)
    Q_PROPERTY(QColor error MEMBER error CONSTANT)
    Q_PROPERTY(QColor live MEMBER error CONSTANT)
    Q_PROPERTY(QColor secondaryText MEMBER secondaryText CONSTANT)
    Q_PROPERTY(QColor text MEMBER text CONSTANT)
    Q_PROPERTY(QString fontFamily MEMBER fontFamily CONSTANT)
    Q_PROPERTY(QString iconFontFamily MEMBER iconFontFamily CONSTANT)
    Q_PROPERTY(int themeAnimationMs MEMBER themeAnimationMs CONSTANT)
public:
    static AppTheme *create(QQmlEngine *, QJSEngine *);
    static const AppTheme &dark();

    QColor accent{0xFF5EA2FF};
    QColor surface{0xFF101B2B};
    QColor background{0xFF07101F};
    QColor field{0xFF172437};
    QColor fieldBorder{0xFF2A3A52};
    QColor error{0xFFFF4D43};
    QColor secondaryText{0xFF9BA9BE};
    QColor text{0xFFFFFFFF};
    QString fontFamily = QStringLiteral("Noto Sans");
    QStringList fontFamilies{QStringLiteral("Noto Sans"), QStringLiteral("Noto Sans Myanmar"), QStringLiteral("Myanmar Text"),
                             QStringLiteral("Myanmar Sangam MN"), QStringLiteral("Padauk")};
    QString iconFontFamily = QStringLiteral("Material Icons");
    int themeAnimationMs = 200;

private:
    AppTheme() = default;
};

} // namespace orvane
