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
    Q_PROPERTY(QColor mutedText MEMBER mutedText CONSTANT)
    Q_PROPERTY(QColor inkOnLight MEMBER inkOnLight CONSTANT)
    Q_PROPERTY(QColor videoBackdrop MEMBER videoBackdrop CONSTANT)
    Q_PROPERTY(QColor warning MEMBER warning CONSTANT)
    Q_PROPERTY(QColor caution MEMBER caution CONSTANT)
    Q_PROPERTY(QColor success MEMBER success CONSTANT)
    Q_PROPERTY(QColor premiumGlow MEMBER premiumGlow CONSTANT)
    Q_PROPERTY(QColor raisedSurface MEMBER raisedSurface CONSTANT)
    Q_PROPERTY(QColor panel MEMBER panel CONSTANT)
    Q_PROPERTY(QColor overlayPanel MEMBER overlayPanel CONSTANT)
    Q_PROPERTY(QColor veilFaint MEMBER veilFaint CONSTANT)
    Q_PROPERTY(QColor veilSubtle MEMBER veilSubtle CONSTANT)
    Q_PROPERTY(QColor hairline MEMBER hairline CONSTANT)
    Q_PROPERTY(QColor veil MEMBER veil CONSTANT)
    Q_PROPERTY(QColor outline MEMBER outline CONSTANT)
    Q_PROPERTY(QColor veilMedium MEMBER veilMedium CONSTANT)
    Q_PROPERTY(QColor outlineStrong MEMBER outlineStrong CONSTANT)
    Q_PROPERTY(QColor veilStrong MEMBER veilStrong CONSTANT)
    Q_PROPERTY(QColor outlineBright MEMBER outlineBright CONSTANT)
    Q_PROPERTY(QColor bufferedTrack MEMBER bufferedTrack CONSTANT)
    Q_PROPERTY(QColor inkHover MEMBER inkHover CONSTANT)
    Q_PROPERTY(QColor shadow MEMBER shadow CONSTANT)
    Q_PROPERTY(QColor overlayButton MEMBER overlayButton CONSTANT)
    Q_PROPERTY(QColor scrim MEMBER scrim CONSTANT)
    Q_PROPERTY(QColor scrimStrong MEMBER scrimStrong CONSTANT)
    Q_PROPERTY(QColor overlayButtonHover MEMBER overlayButtonHover CONSTANT)
    Q_PROPERTY(QColor scrimHeavy MEMBER scrimHeavy CONSTANT)
    Q_PROPERTY(QColor accentVeil MEMBER accentVeil CONSTANT)
    Q_PROPERTY(QColor accentVeilMedium MEMBER accentVeilMedium CONSTANT)
    Q_PROPERTY(QColor accentVeilStrong MEMBER accentVeilStrong CONSTANT)
    Q_PROPERTY(QColor errorVeilFaint MEMBER errorVeilFaint CONSTANT)
    Q_PROPERTY(QColor errorVeil MEMBER errorVeil CONSTANT)
    Q_PROPERTY(QColor errorVeilMedium MEMBER errorVeilMedium CONSTANT)
    Q_PROPERTY(QColor errorOutline MEMBER errorOutline CONSTANT)
    Q_PROPERTY(QColor errorVeilStrong MEMBER errorVeilStrong CONSTANT)
    Q_PROPERTY(QColor errorOutlineStrong MEMBER errorOutlineStrong CONSTANT)
    Q_PROPERTY(QColor liveFrame MEMBER liveFrame CONSTANT)
    Q_PROPERTY(QColor warningVeil MEMBER warningVeil CONSTANT)
    Q_PROPERTY(QColor heroFadeTop MEMBER heroFadeTop CONSTANT)
    Q_PROPERTY(QColor heroFadeMiddle MEMBER heroFadeMiddle CONSTANT)
    Q_PROPERTY(QColor heroFadeBottom MEMBER heroFadeBottom CONSTANT)
    Q_PROPERTY(QColor focusRing MEMBER focusRing CONSTANT)
    Q_PROPERTY(QString fontFamily MEMBER fontFamily CONSTANT)
    Q_PROPERTY(QString iconFontFamily MEMBER iconFontFamily CONSTANT)
    Q_PROPERTY(int themeAnimationMs MEMBER themeAnimationMs CONSTANT)
    Q_PROPERTY(int fontCaption MEMBER fontCaption CONSTANT)
    Q_PROPERTY(int fontSmall MEMBER fontSmall CONSTANT)
    Q_PROPERTY(int fontLabel MEMBER fontLabel CONSTANT)
    Q_PROPERTY(int fontBody MEMBER fontBody CONSTANT)
    Q_PROPERTY(int fontBodyLarge MEMBER fontBodyLarge CONSTANT)
    Q_PROPERTY(int fontSubtitle MEMBER fontSubtitle CONSTANT)
    Q_PROPERTY(int fontTitleSmall MEMBER fontTitleSmall CONSTANT)
    Q_PROPERTY(int fontTitle MEMBER fontTitle CONSTANT)
    Q_PROPERTY(int fontTitleLarge MEMBER fontTitleLarge CONSTANT)
    Q_PROPERTY(int fontHeadline MEMBER fontHeadline CONSTANT)
    Q_PROPERTY(int fontHeadlineLarge MEMBER fontHeadlineLarge CONSTANT)
    Q_PROPERTY(int fontDisplay MEMBER fontDisplay CONSTANT)
    Q_PROPERTY(int radiusSmall MEMBER radiusSmall CONSTANT)
    Q_PROPERTY(int radiusMedium MEMBER radiusMedium CONSTANT)
    Q_PROPERTY(int radiusControl MEMBER radiusControl CONSTANT)
    Q_PROPERTY(int radiusBox MEMBER radiusBox CONSTANT)
    Q_PROPERTY(int radiusMenu MEMBER radiusMenu CONSTANT)
    Q_PROPERTY(int radiusCard MEMBER radiusCard CONSTANT)
    Q_PROPERTY(int radiusDialog MEMBER radiusDialog CONSTANT)
    Q_PROPERTY(int quickMs MEMBER quickMs CONSTANT)
    Q_PROPERTY(int softHoverMs MEMBER softHoverMs CONSTANT)
    Q_PROPERTY(int hoverMs MEMBER hoverMs CONSTANT)
    Q_PROPERTY(int fadeMs MEMBER fadeMs CONSTANT)
    Q_PROPERTY(int turnMs MEMBER turnMs CONSTANT)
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
    // Lighter secondary text, over pictures.
    QColor mutedText = QColor::fromRgba(0xFFB3C1D3u);
    // Glyphs and labels on a white or accent-selected control.
    QColor inkOnLight = QColor::fromRgba(0xFF000000u);
    // Behind video and web players.
    QColor videoBackdrop = QColor::fromRgba(0xFF000000u);
    // Expiry soon, not-installed warnings.
    QColor warning = QColor::fromRgba(0xFFFFA000u);
    // Notes about timing (streams not yet up).
    QColor caution = QColor::fromRgba(0xFFFFB020u);
    // An active premium subscription.
    QColor success = QColor::fromRgba(0xFF4CAF50u);
    // The violet end of the premium card's gradient.
    QColor premiumGlow = QColor::fromRgba(0x1A8E5EFFu);
    // A hovered card.
    QColor raisedSurface = QColor::fromRgba(0xF2111C2Du);
    // The sign-in screen's brand panel.
    QColor panel = QColor::fromRgba(0xFF0B1626u);
    // Cards floating over video.
    QColor overlayPanel = QColor::fromRgba(0xCC0B1420u);
    // White veils over the dark surfaces, weakest first.
    QColor veilFaint = QColor::fromRgba(0x0AFFFFFFu);
    QColor veilSubtle = QColor::fromRgba(0x11FFFFFFu);
    // Dividers, resting fills of rows and boxes.
    QColor hairline = QColor::fromRgba(0x14FFFFFFu);
    QColor veil = QColor::fromRgba(0x1AFFFFFFu);
    // Borders of dialogs and hovered round buttons.
    QColor outline = QColor::fromRgba(0x22FFFFFFu);
    QColor veilMedium = QColor::fromRgba(0x26FFFFFFu);
    QColor outlineStrong = QColor::fromRgba(0x33FFFFFFu);
    // Hovered translucent buttons, empty tracks.
    QColor veilStrong = QColor::fromRgba(0x40FFFFFFu);
    // Borders of outlined buttons, inactive dots.
    QColor outlineBright = QColor::fromRgba(0x66FFFFFFu);
    // The buffered part of a seek track.
    QColor bufferedTrack = QColor::fromRgba(0x70FFFFFFu);
    // A white button while hovered.
    QColor inkHover = QColor::fromRgba(0xE6FFFFFFu);
    // Black scrims, weakest first.
    QColor shadow = QColor::fromRgba(0x66000000u);
    // Round buttons over web pages.
    QColor overlayButton = QColor::fromRgba(0x85000000u);
    // Behind dialogs.
    QColor scrim = QColor::fromRgba(0x99000000u);
    QColor scrimStrong = QColor::fromRgba(0xB3000000u);
    QColor overlayButtonHover = QColor::fromRgba(0xB8000000u);
    QColor scrimHeavy = QColor::fromRgba(0xCC000000u);
    // Accent tints, weakest first: selected and hovered rows and tiles.
    QColor accentVeil = QColor::fromRgba(0x1A5EA2FFu);
    QColor accentVeilMedium = QColor::fromRgba(0x265EA2FFu);
    QColor accentVeilStrong = QColor::fromRgba(0x335EA2FFu);
    // Red tints, weakest first: error boxes, destructive buttons, live frames.
    QColor errorVeilFaint = QColor::fromRgba(0x14FF4D43u);
    QColor errorVeil = QColor::fromRgba(0x1AFF4D43u);
    QColor errorVeilMedium = QColor::fromRgba(0x26FF4D43u);
    QColor errorOutline = QColor::fromRgba(0x33FF4D43u);
    QColor errorVeilStrong = QColor::fromRgba(0x40FF4D43u);
    QColor errorOutlineStrong = QColor::fromRgba(0x66FF4D43u);
    // The frame of a live card at rest.
    QColor liveFrame = QColor::fromRgba(0x99FF4D43u);
    QColor warningVeil = QColor::fromRgba(0x33FFA000u);
    // The hero slide's fade into the background, top to bottom.
    QColor heroFadeTop = QColor::fromRgba(0x0A07101Fu);
    QColor heroFadeMiddle = QColor::fromRgba(0x3307101Fu);
    QColor heroFadeBottom = QColor::fromRgba(0xF207101Fu);
    // The ring of the control that has keyboard focus.
    QColor focusRing = QColor::fromRgba(0xFF5EA2FFu);
    QString fontFamily = QStringLiteral("Noto Sans");
    QStringList fontFamilies{QStringLiteral("Noto Sans"), QStringLiteral("Noto Sans Myanmar"), QStringLiteral("Myanmar Text"),
                             QStringLiteral("Myanmar Sangam MN"), QStringLiteral("Padauk")};
    QString iconFontFamily = QStringLiteral("Material Icons");
    int themeAnimationMs = 200;

    // The type ramp, in pixels: text and icon glyphs take their size from it. Sizes used once or
    // twice stay where they are used.
    int fontCaption = 11; // small print: versions, hints under fields
    int fontSmall = 12; // secondary lines, menu headings, the score
    int fontLabel = 13; // labels of small controls and chips
    int fontBody = 14; // body text, buttons, menu rows
    int fontBodyLarge = 15; // tiles' labels, prominent body text
    int fontSubtitle = 16; // subtitles, small glyphs
    int fontTitleSmall = 18; // section titles, the usual glyph
    int fontTitle = 20; // dialog titles
    int fontTitleLarge = 22; // screen titles, large glyphs
    int fontHeadline = 24;
    int fontHeadlineLarge = 26;
    int fontDisplay = 44; // the glyph of an empty, error or problem state

    // Corner radii, smallest first. Round shapes (dots, circular buttons, pills) use half their
    // height instead.
    int radiusSmall = 4; // badges, skeleton lines, focus rings of text links
    int radiusMedium = 8; // menu rows, the score box, small badges
    int radiusControl = 10; // fields and square icon buttons
    int radiusBox = 12; // tiles, boxes inside panels, avatars
    int radiusMenu = 14; // drop-down menus, the detail screen's panels
    int radiusCard = 16; // cards
    int radiusDialog = 18; // dialogs and large panels

    // Durations of the small animations, in milliseconds.
    int quickMs = 120; // tiles' hover
    int softHoverMs = 140; // pills' and fields' hover
    int hoverMs = 150; // buttons' and cards' hover
    int fadeMs = 200; // overlays fading in and out
    int turnMs = 1000; // one turn of a spinner

private:
    AppTheme() = default;
};

} // namespace orvane
