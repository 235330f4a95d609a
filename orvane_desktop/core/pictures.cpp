#include "core/pictures.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QQmlFile>
#include <QQuickImageProvider>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace orvane {

namespace {

// Both names serve as the host of an address, which QUrl turns to lower case, so they must be
// lower case themselves.
const QString localProviderId = QStringLiteral("orvane-picture");
const QString webProviderId = QStringLiteral("orvane-web-picture");

// Pictures are made at most this large on a side, and a fetched one may be at most this long: a
// malformed address or a hostile server gets an error, not a huge allocation.
constexpr int maxSide = 8192;
constexpr qint64 maxBytes = 32 * 1024 * 1024;

// Used by both id and fromId, which keeps the written and the recognised names in step.
QString kindName(PictureRecipe::Kind kind)
{
    switch (kind) {
    case PictureRecipe::Kind::tinted:
        return QStringLiteral("tinted");
    case PictureRecipe::Kind::rounded:
        return QStringLiteral("rounded");
    case PictureRecipe::Kind::roundedTop:
        return QStringLiteral("rounded-top");
    }
    return {};
}

QString number(qreal value) { return QString::number(value, 'g', 10); }

// Shared by roundedUrl and fromId, so a box that gets an address is accepted again when the
// address is read.
bool usableLength(qreal value) { return std::isfinite(value) && value > 0 && value <= maxSide; }

// The size the picture is made at: the requested one (a 0 side follows the other in `aspect`), else
// `fallback`.
QSize targetSize(QSize requested, QSizeF aspect, QSize fallback)
{
    if (requested.width() > 0 && requested.height() > 0)
        return requested;
    // A request of 200 x 0 with aspect 16 x 9 gives 200 x 113, from 112.5 rounded up. The lower
    // bound of 1 keeps a very flat picture from ending with an empty side.
    if (requested.width() > 0 && aspect.width() > 0)
        return QSize(requested.width(), std::max(1, qRound(requested.width() * aspect.height() / aspect.width())));
    if (requested.height() > 0 && aspect.height() > 0)
        return QSize(std::max(1, qRound(requested.height() * aspect.width() / aspect.height())), requested.height());
    return fallback;
}

// The outline that keeps a picture of `size`: a rectangle with rounded corners (radii in pixels).
QPainterPath outline(QSizeF size, qreal rx, qreal ry, bool topOnly)
{
    QPainterPath path;
    const qreal w = size.width();
    const qreal h = size.height();
    // Corners may not overlap: at 100 x 40 a radius of 30 is cut to 20 vertically when all four
    // are rounded, but stays 30 when only the top is, as no lower corner shares the height.
    rx = std::min(rx, w / 2);
    ry = std::min(ry, topOnly ? h : h / 2);
    if (!topOnly) {
        path.addRoundedRect(QRectF(0, 0, w, h), rx, ry);
        return path;
    }
    path.moveTo(0, h);
    path.lineTo(0, ry);
    // Angles count anticlockwise from three o'clock, so -90 sweeps clockwise: here from the left
    // edge up to the top, and in the second arc from the top to the right edge.
    path.arcTo(QRectF(0, 0, 2 * rx, 2 * ry), 180, -90);
    path.lineTo(w - rx, 0);
    path.arcTo(QRectF(w - 2 * rx, 0, 2 * rx, 2 * ry), 90, -90);
    path.lineTo(w, h);
    path.closeSubpath();
    return path;
}

// Clears what lies outside `path`, with antialiased edges.
QImage keepInside(QImage image, const QPainterPath &path)
{
    image = std::move(image).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage mask(image.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, so the mask is cleared before the shape is painted.
    mask.fill(Qt::transparent);
    {
        // Scoped so that this painter has finished with the mask before the mask is drawn.
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(path, Qt::black);
    }
    QPainter painter(&image);
    // DestinationIn multiplies each pixel by the mask's alpha: outside the path nothing remains,
    // inside all does, and an edge pixel half covered keeps about half its opacity.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.drawImage(0, 0, mask);
    return image;
}

QImage readRounded(const PictureRecipe &recipe, QImageReader &reader, QSize requested, QString *error)
{
    // With neither side requested the box itself is the size, rounded to whole pixels; a box of
    // 0.3 x 20 becomes 1 x 20 instead of an empty picture.
    const QSize target = targetSize(requested, recipe.box, recipe.box.toSize().expandedTo(QSize(1, 1)));
    // Needed although the box is bounded, because a derived side can exceed the limit: 8000 x 0
    // with a box of 1 x 2 gives 8000 x 16000.
    if (target.width() > maxSide || target.height() > maxSide) {
        *error = QStringLiteral("Picture size %1 x %2 is too large").arg(target.width()).arg(target.height());
        return {};
    }
    // Decoded at the size that covers the target, then the middle cut out (as a cropping fill does).
    const QSize natural = reader.size();
    if (natural.isValid() && !natural.isEmpty()) {
        // The larger ratio is the one that covers: a 400 x 200 picture for a 100 x 100 target has
        // ratios 0.25 and 0.5, is decoded at 200 x 100 and then cut from x = 50.
        const qreal scale = std::max(qreal(target.width()) / natural.width(), qreal(target.height()) / natural.height());
        // Rounding up, with the target as lower bound, keeps a fractional product from falling a
        // pixel short of it.
        reader.setScaledSize(QSize(std::max(target.width(), int(std::ceil(natural.width() * scale))),
                                   std::max(target.height(), int(std::ceil(natural.height() * scale)))));
    }
    QImage image = reader.read();
    if (image.isNull()) {
        *error = reader.errorString();
        return {};
    }
    // Serves a picture whose size the reader could not tell beforehand and which was therefore
    // decoded at its own, smaller size.
    if (image.width() < target.width() || image.height() < target.height())
        image = image.scaled(target, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    image = image.copy(QRect(QPoint((image.width() - target.width()) / 2, (image.height() - target.height()) / 2), target));
    // Scaled for each axis: radius 8 in a 100 x 50 box made at 200 x 100 becomes 16 by 16. If the
    // target's proportions differ from the box's, the corners come out elliptical here and round
    // once shown at the box's shape.
    const qreal rx = recipe.radius * target.width() / recipe.box.width();
    const qreal ry = recipe.radius * target.height() / recipe.box.height();
    if (rx <= 0 || ry <= 0)
        return image;
    return keepInside(std::move(image), outline(target, rx, ry, recipe.kind == PictureRecipe::Kind::roundedTop));
}

// Unlike readRounded this crops nothing: with both sides requested the picture is fitted inside
// them, so 100 x 50 asked for at 60 x 60 is decoded at 60 x 30. With no side requested, or a size
// the reader cannot tell beforehand, it is decoded at its own size.
QImage readTinted(const PictureRecipe &recipe, QImageReader &reader, QSize requested, QString *error)
{
    const QSize natural = reader.size();
    if (natural.isValid() && !natural.isEmpty() && (requested.width() > 0 || requested.height() > 0)) {
        QSize scaled = targetSize(requested, natural, natural);
        if (requested.width() > 0 && requested.height() > 0)
            scaled = natural.scaled(requested, Qt::KeepAspectRatio);
        if (scaled.width() > maxSide || scaled.height() > maxSide) {
            *error = QStringLiteral("Picture size %1 x %2 is too large").arg(scaled.width()).arg(scaled.height());
            return {};
        }
        // Fitting can round a side down to 0: 1000 x 1 fitted into 100 x 100 gives 100 x 0, which
        // becomes 100 x 1 here.
        reader.setScaledSize(scaled.expandedTo(QSize(1, 1)));
    }
    const QImage image = reader.read();
    if (image.isNull()) {
        *error = reader.errorString();
        return {};
    }
    return tintImage(image, recipe.color);
}

// Bundled and local pictures, read and made where they are asked for (on the image loader's thread,
// or on the engine's for a synchronous image).
class LocalPictureProvider : public QQuickImageProvider
{
public:
    LocalPictureProvider() : QQuickImageProvider(QQuickImageProvider::Image) { }

    // Uses nothing but locals, since it may run on either thread. There is no way to return an
    // error text from here, so a failure shows as a null image.
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override
    {
        const std::optional<PictureRecipe> recipe = PictureRecipe::fromId(id);
        if (!recipe)
            return {};
        const QString path = QQmlFile::urlToLocalFileOrQrc(recipe->source);
        if (path.isEmpty())
            return {};
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QString error;
        return recipe->apply(&file, requestedSize, size, &error);
    }
};

// A picture from the network. It lives on the engine's thread from its start: the transfer goes
// through the engine's network access (which may only be used there), and the picture is made there
// when it has arrived. The image loader may cancel it from its own thread; the cancellation is
// carried out on the response's thread, which then reports the response finished so that the loader
// lets it go.
class WebPictureResponse : public QQuickImageResponse
{
public:
    // The recipe may be none: the provider has to return a response even for a malformed id, and
    // start then reports the error.
    WebPictureResponse(std::optional<PictureRecipe> recipe, QSize requested, QPointer<QQmlEngine> engine)
        : recipe_(std::move(recipe)), requested_(requested), engine_(std::move(engine))
    { }

    QQuickTextureFactory *textureFactory() const override { return QQuickTextureFactory::textureFactoryForImage(image_); }
    QString errorString() const override { return error_; }
    void cancel() override
    {
        // Queued so that reply_ and done_ are touched on the response's thread only and need no
        // lock.
        QMetaObject::invokeMethod(
            this, [this] { finish(QStringLiteral("Cancelled")); }, Qt::QueuedConnection);
    }

    void start()
    {
        if (done_)
            return;
        if (!recipe_) {
            finish(QStringLiteral("Malformed picture address"));
            return;
        }
        // The engine may have been destroyed between the request and this queued call; the
        // QPointer is null then.
        if (!engine_) {
            finish(QStringLiteral("The picture's engine has gone"));
            return;
        }
        QNetworkAccessManager *network = engine_->networkAccessManager();
        if (!network) {
            finish(QStringLiteral("No network access for pictures"));
            return;
        }
        reply_ = network->get(QNetworkRequest(recipe_->source));
        // Taken over from the network manager, so that deleting the response also deletes a reply
        // still running.
        reply_->setParent(this);
        connect(reply_, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
            // The announced total is checked too, which stops an oversized picture before its
            // bytes arrive. It is -1 when the length is unknown, and then the received count alone
            // decides.
            if (received > maxBytes || total > maxBytes)
                finish(QStringLiteral("Picture larger than %1 bytes").arg(maxBytes));
        });
        connect(reply_, &QNetworkReply::finished, this, [this] {
            if (reply_->error() != QNetworkReply::NoError) {
                finish(reply_->errorString());
                return;
            }
            // The buffer reads from this array without copying it, so the array has to outlive the
            // buffer.
            QByteArray bytes = reply_->readAll();
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::ReadOnly);
            QString error;
            QImage image = recipe_->apply(&buffer, requested_, nullptr, &error);
            finish(image.isNull() ? (error.isEmpty() ? QStringLiteral("Unreadable picture") : error) : QString(), std::move(image));
        });
    }

private:
    // The one way out for success, failure and cancellation. A queued cancel can arrive after the
    // picture is done, so later calls return at once and finished is emitted no more than once.
    void finish(QString error, QImage image = {})
    {
        if (done_)
            return;
        done_ = true;
        if (reply_) {
            // Disconnected before the abort, which can itself emit finished and would run the
            // handler above for a transfer being dropped.
            reply_->disconnect(this);
            reply_->abort();
            // Not deleted directly, because this may be running inside one of the reply's own
            // signals.
            reply_->deleteLater();
            reply_ = nullptr;
        }
        // Stored before the signal, as the loader fetches the texture or the error text once
        // finished is emitted.
        image_ = std::move(image);
        error_ = std::move(error);
        Q_EMIT finished();
    }

    std::optional<PictureRecipe> recipe_;
    QSize requested_;
    QPointer<QQmlEngine> engine_;
    QNetworkReply *reply_ = nullptr;
    bool done_ = false;
    QImage image_;
    QString error_;
};

class WebPictureProvider : public QQuickAsyncImageProvider
{
public:
    // The thread is noted now because requests may come on the loader's thread, where the engine
    // must not be used.
    explicit WebPictureProvider(QQmlEngine *engine) : engine_(engine), engineThread_(engine->thread()) { }

    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override
    {
        auto *response = new WebPictureResponse(PictureRecipe::fromId(id), requestedSize, engine_);
        // Moved before start is queued, so that start runs on the engine's thread. Even for a
        // request made on that thread it waits for the event loop, which gives the caller time to
        // connect to finished.
        response->moveToThread(engineThread_);
        QMetaObject::invokeMethod(
            response, [response] { response->start(); }, Qt::QueuedConnection);
        return response;
    }

private:
    // Copied on the loader's thread, read on the engine's only.
    QPointer<QQmlEngine> engine_;
    QThread *engineThread_;
};

} // namespace

QString PictureRecipe::id() const
{
    // Encoded a second time on top of the URL's own encoding: a slash becomes %2F and an existing
    // %20 becomes %2520. fromId removes the outer layer and leaves the inner one to
    // QUrl::fromEncoded.
    const QString encodedSource = QString::fromLatin1(QUrl::toPercentEncoding(source.toString(QUrl::FullyEncoded)));
    // The leading # is dropped here and put back by fromId; opaque red is written ffff0000.
    if (kind == Kind::tinted)
        return kindName(kind) + QLatin1Char('/') + color.name(QColor::HexArgb).mid(1) + QLatin1Char('/') + encodedSource;
    return kindName(kind) + QLatin1Char('/') + number(box.width()) + QLatin1Char('x') + number(box.height()) + QLatin1Char('/')
        + number(radius) + QLatin1Char('/') + encodedSource;
}

std::optional<PictureRecipe> PictureRecipe::fromId(const QString &id)
{
    PictureRecipe recipe;
    // The fields before the source; the source is all the rest.
    qsizetype from = 0;
    // Returns the text up to the next slash and steps past it, or none if no slash follows. For
    // tinted/ffff0000/ and a source, two calls leave from at 16, where the source begins.
    auto field = [&]() -> std::optional<QString> {
        const qsizetype slash = id.indexOf(QLatin1Char('/'), from);
        if (slash < 0)
            return std::nullopt;
        QString value = id.mid(from, slash - from);
        from = slash + 1;
        return value;
    };
    const std::optional<QString> kind = field();
    if (!kind)
        return std::nullopt;
    if (*kind == kindName(Kind::tinted)) {
        const std::optional<QString> argb = field();
        // The length is fixed at eight digits because QColor also accepts shorter forms that carry
        // no alpha.
        if (!argb || argb->size() != 8)
            return std::nullopt;
        // The kind needs no assignment here, as a new recipe starts out tinted.
        recipe.color = QColor::fromString(QLatin1Char('#') + *argb);
        if (!recipe.color.isValid())
            return std::nullopt;
    } else if (*kind == kindName(Kind::rounded) || *kind == kindName(Kind::roundedTop)) {
        recipe.kind = *kind == kindName(Kind::rounded) ? Kind::rounded : Kind::roundedTop;
        const std::optional<QString> box = field();
        const std::optional<QString> radius = field();
        if (!box || !radius)
            return std::nullopt;
        const QStringList sides = box->split(QLatin1Char('x'));
        bool okWidth = false, okHeight = false, okRadius = false;
        if (sides.size() != 2)
            return std::nullopt;
        recipe.box = QSizeF(sides[0].toDouble(&okWidth), sides[1].toDouble(&okHeight));
        recipe.radius = radius->toDouble(&okRadius);
        // An id need not come from roundedUrl, so its limits are checked again. The box sides must
        // be above 0 also because readRounded divides by them.
        if (!okWidth || !okHeight || !okRadius || !usableLength(recipe.box.width()) || !usableLength(recipe.box.height())
            || !std::isfinite(recipe.radius) || recipe.radius < 0)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    recipe.source = QUrl::fromEncoded(QUrl::fromPercentEncoding(id.mid(from).toUtf8()).toUtf8());
    if (!recipe.source.isValid() || recipe.source.isEmpty())
        return std::nullopt;
    return recipe;
}

QImage PictureRecipe::apply(QIODevice *device, QSize requested, QSize *naturalSize, QString *error) const
{
    QImageReader reader(device);
    // Asked before any scaled size is set, so the caller learns the source's own size; it is
    // invalid if the reader cannot tell it without decoding.
    if (naturalSize)
        *naturalSize = reader.size();
    // The two readers write to error without testing it, so it has to point somewhere.
    QString ignored;
    if (!error)
        error = &ignored;
    return kind == Kind::tinted ? readTinted(*this, reader, requested, error) : readRounded(*this, reader, requested, error);
}

// Works on pixels that are not premultiplied, where the colour channels do not depend on alpha and
// can be mixed directly. With an ink alpha of 0.5, red 100 under ink red 200 becomes 150; an
// opaque ink gives 200.
QImage tintImage(const QImage &image, const QColor &color)
{
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    const QColor ink = color.toRgb();
    const qreal mix = ink.alphaF();
    auto blend = [mix](int own, int other) { return qRound(own + (other - own) * mix); };
    for (int y = 0; y < out.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p = line[x];
            line[x] = qRgba(blend(qRed(p), ink.red()), blend(qGreen(p), ink.green()), blend(qBlue(p), ink.blue()), qAlpha(p));
        }
    }
    return out.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The providers are installed at each call because every engine needs its own pair, while the
// object is made once. C++ ownership keeps one engine from deleting what another still uses.
Pictures *Pictures::create(QQmlEngine *engine, QJSEngine *)
{
    installProviders(engine);
    // One instance owned by C++, shared by every engine.
    static Pictures *instance = [] {
        auto *p = new Pictures;
        QJSEngine::setObjectOwnership(p, QJSEngine::CppOwnership);
        return p;
    }();
    return instance;
}

// Calling this again for the same engine changes nothing, so providers in use are not replaced.
// The engine takes ownership of those it is given.
void Pictures::installProviders(QQmlEngine *engine)
{
    if (!engine)
        return;
    if (!engine->imageProvider(localProviderId))
        engine->addImageProvider(localProviderId, new LocalPictureProvider);
    if (!engine->imageProvider(webProviderId))
        engine->addImageProvider(webProviderId, new WebPictureProvider(engine));
}

QUrl Pictures::urlFor(const PictureRecipe &recipe)
{
    const bool local = !QQmlFile::urlToLocalFileOrQrc(recipe.source).isEmpty();
    QUrl url;
    url.setScheme(QStringLiteral("image"));
    url.setHost(local ? localProviderId : webProviderId);
    // The id is already percent-encoded; the default decoded mode would encode each % once more,
    // and fromId could not read the source back.
    url.setPath(QLatin1Char('/') + recipe.id(), QUrl::TolerantMode);
    return url;
}

namespace {

QUrl roundedUrl(PictureRecipe::Kind kind, const QUrl &source, const QSizeF &box, qreal radius)
{
    // An unusable box, such as that of an item still without a width, gives an empty address
    // instead of one that fails to load.
    if (source.isEmpty() || !usableLength(box.width()) || !usableLength(box.height()) || !std::isfinite(radius))
        return {};
    PictureRecipe recipe;
    recipe.kind = kind;
    recipe.source = source;
    recipe.box = box;
    // A negative radius counts as 0, since fromId would refuse it.
    recipe.radius = std::max<qreal>(0, radius);
    return Pictures::urlFor(recipe);
}

} // namespace

QUrl Pictures::tinted(const QUrl &source, const QColor &color) const
{
    if (source.isEmpty() || !color.isValid())
        return {};
    PictureRecipe recipe;
    recipe.kind = PictureRecipe::Kind::tinted;
    recipe.source = source;
    recipe.color = color;
    return urlFor(recipe);
}

QUrl Pictures::rounded(const QUrl &source, const QSizeF &box, qreal radius) const
{
    return roundedUrl(PictureRecipe::Kind::rounded, source, box, radius);
}

QUrl Pictures::roundedTop(const QUrl &source, const QSizeF &box, qreal radius) const
{
    return roundedUrl(PictureRecipe::Kind::roundedTop, source, box, radius);
}

} // namespace orvane
