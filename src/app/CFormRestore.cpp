/*
 * Saves and restores window places. The instance methods keep a nine-value placement per window
 * under "<KeyName>\<window name>". The static functions read, check and write a four-value place
 * in twips. Every stored value, however edited, is rounded, clamped to ±MaxPixels in 64-bit
 * arithmetic and passed through checkedPixels before a window gets it. Instance methods read
 * through the CAppSettings pointer kept by Init or setAppSettings, and run inside guarded so that
 * only the class's own errors leave them with their own numbers.
 */
#include "app/CFormRestore.h"

#include "app/CAppSettings.h"
#include "app/Convert.h"
#include "app/Tools.h"
#include "app/TwError.h"
#include "platform/WindowGeometry.h"

#include <QMetaObject>
#include <QRegion>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace tw {

namespace {

QString source() { return serviceSource(QStringLiteral("CFormRestore")); }

[[noreturn]] void raise(int32_t number, const char* text)
{
    throw TwError(number, source(), QString::fromLatin1(text));
}

// Runs one operation: the class's own errors pass, anything else becomes
// its component failure.
template <class F>
void guarded(F&& body)
{
    // ErrNotInitialized, ErrInvalidAppSettings and ErrInvalidKeyName pass on unchanged. Any other
    // TwError, or any other exception, whatever a settings or platform call throws, comes out as
    // ErrComponentFailure.
    try {
        body();
    } catch (const TwError& e) {
        if (e.number() == CFormRestore::ErrNotInitialized || e.number() == CFormRestore::ErrInvalidAppSettings
            || e.number() == CFormRestore::ErrInvalidKeyName)
            throw;
        raise(CFormRestore::ErrComponentFailure, "CFormRestore component failure");
    } catch (...) {
        raise(CFormRestore::ErrComponentFailure, "CFormRestore component failure");
    }
}

// A stored value as a number: its numeric value, or 0 for a text that is
// not a number.
double storedNumber(const CAppSettings& s, const QString& section, const char* key, const QString& def)
{
    // The stored text is parsed and the number rounded to a whole one, half to even (2.5 gives 2).
    // A text that does not parse gives 0, not the default, so `def` is used only when the value is
    // absent.
    const auto n = parseNumber(settingText(s, section, QLatin1String(key), def));
    return n ? roundHalfEven(*n) : 0.0;
}

int64_t toPixels(double v)
{
    const double limit = static_cast<double>(CFormRestore::MaxPixels);
    // Clamping to ±MaxPixels first keeps the cast in range. The value is then rounded half up: 2.5
    // gives 3 and -2.5 gives -2, unlike storedNumber's half-to-even rounding.
    return static_cast<int64_t>(std::floor(std::clamp(v, -limit, limit) + 0.5));
}

double safeTwipsPerPixel(double tpp)
{
    // A scale that is zero, negative, infinite or NaN becomes 15, so the twips-to-pixel divisions
    // below never divide by zero or spread a NaN.
    return std::isfinite(tpp) && tpp > 0 ? tpp : 15.0;
}

// The least outer size of a window: its minimum size, which is of its
// inside, grown by its frame.
QSize minimumOuterSize(const QWidget* window)
{
    // The minimum size is of the inside of the window, so the frame margins are added before it is
    // compared with the outer rectangles that checkedPixels works on.
    return window->minimumSize().grownBy(platform::frameMargins(window));
}

} // namespace

void CFormRestore::Init(CAppSettings* AppSettings, bool CenteredByDefault)
{
    // Init is not wrapped in guarded, so this error reaches the caller directly. The pointer is
    // only kept, so the CAppSettings must stay alive while this object reads and saves through it.
    if (AppSettings == nullptr)
        raise(ErrInvalidAppSettings, "Invalid AppSettings object");
    m_settings = AppSettings;
    m_centeredByDefault = CenteredByDefault;
}

void CFormRestore::setAppSettings(CAppSettings* v)
{
    if (v == nullptr)
        raise(ErrInvalidAppSettings, "Invalid AppSettings object");
    m_settings = v;
}

void CFormRestore::setKeyName(const QString& v)
{
    if (v.isEmpty())
        raise(ErrInvalidKeyName, "Invalid KeyName value");
    m_keyName = v;
}

QString CFormRestore::sectionOf(const QWidget* window) const
{
    // The object name is used if set, else the class name after its last colon. "tw::HelpWindow"
    // gives "HelpWindow"; a name without a colon is kept whole, since lastIndexOf gives -1 and mid
    // then starts at 0.
    QString name = window->objectName();
    if (name.isEmpty()) {
        name = QString::fromLatin1(window->metaObject()->className());
        name = name.mid(name.lastIndexOf(QLatin1Char(':')) + 1);
    }
    return m_keyName + QLatin1Char('\\') + name;
}

void CFormRestore::SavePosition(QWidget* FormObject)
{
    guarded([&] {
        if (m_settings == nullptr)
            raise(ErrNotInitialized, "Object not properly initialized");
        if (FormObject == nullptr)
            raiseRunTime(RunTime::ObjectRequired, QStringLiteral("Object required"));
        platform::WindowPlacement p;
        // When the platform cannot give the placement, nothing is saved and the earlier values
        // stay in the settings.
        if (!platform::getWindowPlacement(FormObject, p))
            return;
        const QString section = sectionOf(FormObject);
        // Each value is written as decimal text by its own SaveSetting call, under the keys that
        // GetPosition reads back.
        const std::pair<const char*, int> values[] = {
            {"WindowState", p.showCmd},        {"MinPosX", p.minPosition.x()}, {"MinPosY", p.minPosition.y()},
            {"MaxPosX", p.maxPosition.x()},    {"MaxPosY", p.maxPosition.y()}, {"NormalPosLeft", p.left},
            {"NormalPosTop", p.top},           {"NormalPosRight", p.right},    {"NormalPosBottom", p.bottom}};
        for (const auto& [key, value] : values)
            m_settings->SaveSetting(section, QLatin1String(key), QString::number(value));
    });
}

void CFormRestore::GetPosition(QWidget* FormObject)
{
    guarded([&] {
        if (m_settings == nullptr)
            raise(ErrNotInitialized, "Object not properly initialized");
        if (FormObject == nullptr)
            raiseRunTime(RunTime::ObjectRequired, QStringLiteral("Object required"));
        const CAppSettings& s = *m_settings;
        const QString section = sectionOf(FormObject);
        // The default "-1" marks WindowState as absent. A saved value that rounds to -1 or below
        // is treated as absent too.
        const double stored = storedNumber(s, section, "WindowState", QStringLiteral("-1"));
        if (stored <= -1) {
            if (!m_centeredByDefault)
                return;
            // Centring starts from the window's current placement, so its present size is kept.
            // The show command is then set from the window's visibility, so applying the placement
            // leaves the window shown or hidden as it was.
            platform::WindowPlacement p;
            if (!platform::getWindowPlacement(FormObject, p))
                return;
            CenterPlacement(p, FormObject);
            p.showCmd = FormObject->isVisible() ? platform::SW_SHOW : platform::SW_HIDE;
            platform::setWindowPlacement(FormObject, p);
            return;
        }
        // Rounding in storedNumber makes the state a whole number of at least 0 here. Values above
        // 1000 are cut to 1000 so the cast to int cannot overflow.
        int state = stored > 1000 ? 1000 : static_cast<int>(stored);
        const bool minimisedState = state == 2 || state == 6 || state == 7;
        // A visible window keeps its state code; only a minimised command becomes SW_SHOWNORMAL,
        // and only when NeverStartMinimized is set. A hidden window gets a state code from the
        // command: 2, 6 and 7 give minimised (normal with NeverStartMinimized), 3 gives maximised,
        // 8 and 10 change nothing, and any other gives normal.
        if (FormObject->isVisible()) {
            if (minimisedState && m_neverStartMinimized)
                state = platform::SW_SHOWNORMAL;
        } else if (minimisedState) {
            platform::setWindowStateCode(FormObject,
                                         m_neverStartMinimized ? platform::StateNormal : platform::StateMinimized);
        } else if (state == 3) {
            platform::setWindowStateCode(FormObject, platform::StateMaximized);
        } else if (state != 8 && state != 10) {
            platform::setWindowStateCode(FormObject, platform::StateNormal);
        }
        const QString none;
        platform::WindowPlacement p;
        p.showCmd = state;
        p.minPosition = QPoint(static_cast<int>(toPixels(storedNumber(s, section, "MinPosX", none))),
                               static_cast<int>(toPixels(storedNumber(s, section, "MinPosY", none))));
        p.maxPosition = QPoint(static_cast<int>(toPixels(storedNumber(s, section, "MaxPosX", none))),
                               static_cast<int>(toPixels(storedNumber(s, section, "MaxPosY", none))));
        const double left = storedNumber(s, section, "NormalPosLeft", none);
        const double top = storedNumber(s, section, "NormalPosTop", none);
        // The current outer rectangle gives the size a fixed-size window keeps. It is also the
        // fallback checkedPixels uses for a value that is not finite or a size below one pixel.
        const QRect current = platform::normalOuterPixels(FormObject);
        double width = current.width(), height = current.height();
        // A window of fixed size keeps its own size.
        if (FormObject->minimumSize() != FormObject->maximumSize()) {
            // Right and bottom are stored as exclusive edges, so left 100 and right 900 give a
            // width of 800.
            width = storedNumber(s, section, "NormalPosRight", none) - left;
            height = storedNumber(s, section, "NormalPosBottom", none) - top;
        }
        // The rectangle is checked against the work areas there are now, so a place saved on a
        // screen since removed still lands on a present one.
        const QRect r =
            checkedPixels(left, top, width, height, current, platform::workAreas(), minimumOuterSize(FormObject));
        p.left = r.left();
        p.top = r.top();
        // The edges are written back as left + width, not QRect::right() (which is one less), to
        // keep the exclusive edges that SavePosition stores.
        p.right = r.left() + r.width();
        p.bottom = r.top() + r.height();
        platform::setWindowPlacement(FormObject, p);
    });
}

namespace {
CFormRestore programPlaces()
{
    // A fresh instance is built for each call, on the program's global settings and the default
    // key name. It centres a window the first time and never brings it back minimised.
    CFormRestore r;
    r.Init(&appSettings(), true);
    r.setNeverStartMinimized(true);
    return r;
}
} // namespace

void CFormRestore::restoreProgramWindow(QWidget* window)
{
    // Every error, the class's own included, is swallowed, so a placement that cannot be read
    // leaves the window as it was; saving below does the same.
    try {
        programPlaces().GetPosition(window);
    } catch (...) {
    }
}

void CFormRestore::saveProgramWindow(QWidget* window)
{
    try {
        programPlaces().SavePosition(window);
    } catch (...) {
    }
}

void CFormRestore::CenterPlacement(platform::WindowPlacement& placement, const QWidget* window) const
{
    // Only a normal-state placement is centred; a minimised or maximised one is left as it came.
    if (placement.showCmd != platform::SW_SHOWNORMAL)
        return;
    const QRect normal(placement.left, placement.top, placement.right - placement.left,
                       placement.bottom - placement.top);
    const QRect c = centredOn(normal, platform::desktopArea(window));
    placement.left = c.left();
    placement.top = c.top();
    placement.right = c.left() + c.width();
    placement.bottom = c.top() + c.height();
}

QRect CFormRestore::centredOn(const QRect& normal, const QRect& desktop)
{
    const int64_t w = normal.width(), h = normal.height();
    // The arithmetic is done in 64 bits and double so no int overflows. For a 1920 by 1080 desktop
    // and an 801 by 600 window, (1920 - 801) / 2 = 559.5 rounds to the even 560 and the top is
    // 240. Both are offset by the desktop's own corner, so a desktop at x 1920 gives a left of
    // 2480.
    const auto left = static_cast<int64_t>(roundHalfEven((double(desktop.width()) - double(w)) / 2.0));
    const auto top = static_cast<int64_t>(roundHalfEven((double(desktop.height()) - double(h)) / 2.0));
    return QRect(static_cast<int>(desktop.left() + left), static_cast<int>(desktop.top() + top), int(w), int(h));
}

QRect CFormRestore::checkedPixels(double left, double top, double width, double height, const QRect& fallback,
                                  const QList<QRect>& workAreas, const QSize& minimum)
{
    // A non-finite position takes the fallback's. A size below 1, NaN included, takes the
    // fallback's size, or the minimum's when that is below 1 too.
    const auto finiteOr = [](double v, double other) { return std::isfinite(v) ? v : other; };
    const auto positiveOr = [](double v, double other, double last) { return v >= 1 ? v : other >= 1 ? other : last; };
    const double minW = std::max(1, minimum.width()), minH = std::max(1, minimum.height());
    const int64_t x = toPixels(finiteOr(left, fallback.x()));
    const int64_t y = toPixels(finiteOr(top, fallback.y()));
    // A NaN fails every comparison, so it takes the fallback here too.
    int64_t w = toPixels(positiveOr(width, fallback.width(), minW));
    int64_t h = toPixels(positiveOr(height, fallback.height(), minH));
    // Every value lies within +-2^24, so the rectangle's edges fit in 32 bits.
    const QRect asked(static_cast<int>(x), static_cast<int>(y), static_cast<int>(std::clamp<int64_t>(w, 1, MaxPixels)),
                      static_cast<int>(std::clamp<int64_t>(h, 1, MaxPixels)));
    // `asked` keeps the size before the minimum raised it; here the size grows to at least the
    // minimum, still within 1 to MaxPixels. A saved width of 300 with a minimum of 400 gives
    // `asked` 300 wide and r 400 wide.
    w = std::clamp<int64_t>(std::max<int64_t>(w, static_cast<int64_t>(minW)), 1, MaxPixels);
    h = std::clamp<int64_t>(std::max<int64_t>(h, static_cast<int64_t>(minH)), 1, MaxPixels);
    QRect r(static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h));
    r = platform::keepOnScreen(r, workAreas);
    // No larger than the work area that holds most of it.
    const QRect* area = nullptr;
    int64_t best = -1;
    // The area that overlaps r most is chosen. On a tie the earlier area wins, since the test is
    // strict, and empty areas are never chosen. When no area overlaps r, the first non-empty one
    // wins because best starts at -1.
    for (const QRect& a : workAreas) {
        const QRect o = a.intersected(r);
        const int64_t size = o.isEmpty() ? 0 : int64_t(o.width()) * o.height();
        if (!a.isEmpty() && size > best) {
            best = size;
            area = &a;
        }
    }
    if (area != nullptr) {
        // setLeft moves the left edge and setWidth then measures from it, so r spans the area
        // exactly. This shrinking must come before the clamps below: a wider r would make their
        // upper bound fall below the lower one, which std::clamp does not allow.
        if (r.width() > area->width()) {
            r.setLeft(area->left());
            r.setWidth(area->width());
        }
        if (r.height() > area->height()) {
            r.setTop(area->top());
            r.setHeight(area->height());
        }
    }
    // A place a screen held whole before the window's minimum size made it
    // larger stays whole on that screen, moved up and to the left as far as
    // it grew past the screen's edges (its status line and the buttons at
    // its right in sight), over a neighbour if need be: a chart window tiled
    // beside the main window on a narrow screen.
    if (std::any_of(workAreas.begin(), workAreas.end(), [&asked](const QRect& a) { return a.contains(asked); }))
        return platform::grownOnItsArea(asked, r, workAreas);
    // Any other place that the screens do not hold whole (one saved on a
    // larger screen) comes whole onto the one that holds most of it, as the
    // places of a first start lie; it is no larger than that screen already.
    QRegion off(r);
    // What is left after every work area is taken away is the part of r that no screen shows.
    for (const QRect& a : workAreas)
        off -= a;
    if (area != nullptr && !off.isEmpty()) {
        // If r arrives here at x 1500 and 800 wide, with the area (0, 0, 1366, 728), its left is
        // clamped into 0 to 566. It becomes 566, so r ends at the area's right edge.
        r.moveLeft(std::clamp(r.left(), area->left(), area->left() + area->width() - r.width()));
        r.moveTop(std::clamp(r.top(), area->top(), area->top() + area->height() - r.height()));
    }
    return r;
}

QRectF CFormRestore::checkedTwips(const QRectF& saved, const QRectF& fallback, double twipsPerPixel,
                                  const QList<QRect>& workAreas, const QSize& minimum)
{
    const double tpp = safeTwipsPerPixel(twipsPerPixel);
    // Twips become pixels by dividing by the scale; at 15 twips a pixel, 1500 twips is 100 pixels.
    // A fallback value that is not finite becomes 0 for a position and 1 for a size.
    const auto px = [tpp](double twips, double other) {
        return std::isfinite(twips) ? twips / tpp : other;
    };
    const QRect fb(static_cast<int>(toPixels(px(fallback.left(), 0))), static_cast<int>(toPixels(px(fallback.top(), 0))),
                   static_cast<int>(toPixels(px(fallback.width(), 1))),
                   static_cast<int>(toPixels(px(fallback.height(), 1))));
    // A saved value that is not finite becomes NaN, so checkedPixels takes the fallback's value
    // for it.
    const double nan = std::nan("");
    const QRect r = checkedPixels(px(saved.left(), nan), px(saved.top(), nan), px(saved.width(), nan),
                                  px(saved.height(), nan), fb, workAreas, minimum);
    // The result is whole pixels scaled back, so each value is a multiple of the scale (100 pixels
    // give 1500 twips at 15).
    return QRectF(r.x() * tpp, r.y() * tpp, r.width() * tpp, r.height() * tpp);
}

QRectF CFormRestore::readPlace(const CAppSettings& settings, const QString& section, const QStringList& keys,
                               const QRectF& fallback)
{
    const double defaults[4] = {fallback.left(), fallback.top(), fallback.width(), fallback.height()};
    double v[4];
    // Keys are taken in the order left, top, width, height. With fewer than four keys the rest
    // take the fallback's values, and extra keys are ignored.
    for (int i = 0; i < 4; ++i)
        v[i] = i < keys.size() ? settingDouble(settings, section, keys.at(i), defaults[i]) : defaults[i];
    return QRectF(v[0], v[1], v[2], v[3]);
}

bool CFormRestore::restorePlace(QWidget* window, const QRectF& savedTwips)
{
    // The current normal outer rectangle, turned into twips, is the fallback for a saved value
    // that is not finite or a size below a pixel.
    const double tpp = safeTwipsPerPixel(twipsPerPixel(window->logicalDpiX()));
    const QRect current = platform::normalOuterPixels(window);
    const QRectF fallback(current.x() * tpp, current.y() * tpp, current.width() * tpp, current.height() * tpp);
    const QRectF checked = checkedTwips(savedTwips, fallback, tpp, platform::workAreas(), minimumOuterSize(window));
    const auto pixels = [tpp](const QRectF& r) {
        return QRect(static_cast<int>(toPixels(r.left() / tpp)), static_cast<int>(toPixels(r.top() / tpp)),
                     static_cast<int>(toPixels(r.width() / tpp)), static_cast<int>(toPixels(r.height() / tpp)));
    };
    const QRect place = pixels(checked);
    platform::setOuterPixels(window, place);
    // The && chain stops at the first non-finite value, so pixels(savedTwips) is only computed for
    // a finite place. A non-finite place always counts as moved.
    const bool finite = std::isfinite(savedTwips.left()) && std::isfinite(savedTwips.top())
        && std::isfinite(savedTwips.width()) && std::isfinite(savedTwips.height());
    return !finite || place != pixels(savedTwips);
}

QRectF CFormRestore::placeToSave(const QWidget* window)
{
    const double tpp = safeTwipsPerPixel(twipsPerPixel(window->logicalDpiX()));
    const QRect r = platform::normalOuterPixels(window);
    // The pixels are multiplied by the same scale that restorePlace divides by, so a place saved
    // and restored at one DPI comes back to the same pixel.
    return QRectF(r.x() * tpp, r.y() * tpp, r.width() * tpp, r.height() * tpp);
}

void CFormRestore::savePlace(CAppSettings& settings, const QString& section, const QStringList& keys,
                             const QWidget* window)
{
    const QRectF place = placeToSave(window);
    const double values[4] = {place.left(), place.top(), place.width(), place.height()};
    // Values go in the order that readPlace reads. With fewer than four keys the rest are not
    // written. savePlace is not wrapped in guarded, so a SaveSetting error reaches the caller.
    for (int i = 0; i < 4 && i < keys.size(); ++i)
        settings.SaveSetting(section, keys.at(i), values[i]);
}

} // namespace tw
