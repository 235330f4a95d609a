#pragma once

#include <QColor>
#include <QImage>
#include <QObject>
#include <QQmlEngine>
#include <QSizeF>
#include <QUrl>

#include <optional>

class QIODevice;

namespace orvane {

// A picture reshaped in its own pixels before it is shown: recoloured with one colour, or cropped to
// fill a box with rounded corners (all four, or the top two). Done here rather than by shader effects
// or masked layers, so that the OpenGL and the software scene graph draw the result alike.
struct PictureRecipe
{
    enum class Kind { tinted, rounded, roundedTop };
    Kind kind = Kind::tinted;
    QUrl source;
    // tinted: the colour every pixel takes, keeping its own alpha.
    QColor color;
    // rounded: the box the picture fills (cropped to cover it, centred) and the corners' radius, both
    // in the units of the item that shows it; the picture is made at the size the item asks for.
    QSizeF box;
    qreal radius = 0;

    // The image provider's id: "tinted/<aarrggbb>/<source>", "rounded/<w>x<h>/<radius>/<source>" or
    // "rounded-top/…", the source percent-encoded as one segment.
    QString id() const;
    // The recipe of an id, or none when it is malformed (unknown kind, bad colour, empty box, no source).
    static std::optional<PictureRecipe> fromId(const QString &id);

    // Reads the picture from `device` and applies the recipe. `requested` is the size the item asks
    // for (its sourceSize times the screen's density; a 0 side follows the other); `naturalSize`
    // receives the picture's own size. A null image, with `error` set, when it cannot be read.
    QImage apply(QIODevice *device, QSize requested, QSize *naturalSize, QString *error) const;
};

// Each pixel of `image` in `color`, its alpha kept; a translucent colour mixes with the pixel's own
// colour in proportion to its alpha (as a colour overlay does).
QImage tintImage(const QImage &image, const QColor &color);

// The addresses of reshaped pictures, for QML (`Pictures.tinted(...)` and the like). Bundled and local
// pictures are made where they are read; pictures from the network are fetched through the engine's
// own network access (its disk cache) on the engine's thread, and made there. The image cache keeps
// the results like any picture. The singleton installs the two image providers in its engine when it
// is first used there, so any engine that asks for such an address can answer it.
class Pictures : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static Pictures *create(QQmlEngine *engine, QJSEngine *);
    static void installProviders(QQmlEngine *engine);

    // `source` recoloured with `color` (the alpha of its pixels kept). Empty for an empty source.
    Q_INVOKABLE QUrl tinted(const QUrl &source, const QColor &color) const;
    // `source` cropped to fill `box` with all four corners rounded by `radius` (item units). Empty for
    // an empty source or box.
    Q_INVOKABLE QUrl rounded(const QUrl &source, const QSizeF &box, qreal radius) const;
    // The same with the top two corners rounded only.
    Q_INVOKABLE QUrl roundedTop(const QUrl &source, const QSizeF &box, qreal radius) const;

    // The image:// address of a recipe: answered by the local provider for bundled ("qrc:") and local
    // files, by the network one otherwise.
    static QUrl urlFor(const PictureRecipe &recipe);

private:
    // Made by `create` only: the engine builds a singleton it can construct itself without calling
    // `create`, and the providers would then be missing.
    Pictures() = default;
};

} // namespace orvane
