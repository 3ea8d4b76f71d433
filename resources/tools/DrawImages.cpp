// Draws the program's pictures (every index entry under img/) as PNG files.
// They are simple vector glyphs of our own; the name says what to draw:
//   btn_* / BTN_*   4-state strip (normal, hover, pushed, disabled) with a glyph
//   bg_* / BG_*     backgrounds, bars, frames (check and radio: 8 states)
//   icon_* / others single glyphs; animate_* / ANIMATE_* / loading_* frame strips
// usage: DrawImages <uires.idx> <out dir>
#include "GifWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QXmlStreamReader>

#include <cmath>
#include <cstdio>

namespace {

const QColor kAccent(0xFF, 0x7A, 0x1A), kAccentDark(0xE0, 0x5A, 0x00), kGrey(0x66, 0x66, 0x66),
    kLight(0xDD, 0xDD, 0xDD), kDisabled(0xBB, 0xBB, 0xBB), kRed(0xE5, 0x39, 0x35), kGreen(0x43, 0xA0, 0x47);

bool Has(const QString& n, const char* k) { return n.contains(QLatin1String(k), Qt::CaseInsensitive); }

QColor StateColor(int st, bool black) {
    if (st == 1) return kAccent;
    if (st == 2) return kAccentDark;
    if (st == 3) return kDisabled;
    return black ? QColor(0x22, 0x22, 0x22) : kGrey;
}

// One glyph inside r, in colour c.
void Glyph(QPainter& p, const QString& n0, const QRectF& r0, const QColor& c) {
    // The list's row buttons draw what they do, not a list.
    QString n = n0.startsWith("btn_list_") ? "btn_" + n0.mid(9) : n0;
    QRectF r = r0.adjusted(r0.width() * 0.22, r0.height() * 0.22, -r0.width() * 0.22, -r0.height() * 0.22);
    QPen pen(c, std::max(1.5, r0.width() / 14.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    QPointF m = r.center();
    if (Has(n, "clean")) {
        // An eraser over the line it wipes: clearing, not closing.
        p.save();
        p.translate(m.x(), m.y() - r.height() * 0.1);
        p.rotate(-45);
        const qreal w = r.width() * 0.95, h = r.height() * 0.45;
        p.drawRoundedRect(QRectF(-w / 2, -h / 2, w, h), h * 0.2, h * 0.2);
        p.setBrush(c);
        p.drawRoundedRect(QRectF(-w / 2, -h / 2, w * 0.4, h), h * 0.2, h * 0.2);
        p.restore();
        p.drawLine(QPointF(m.x(), r.bottom()), QPointF(r.right(), r.bottom()));
    } else if (Has(n, "close") || Has(n, "delete") || Has(n, "FAIL")) {
        p.drawLine(r.topLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomLeft());
    } else if (Has(n, "restore")) {
        QRectF a = r.adjusted(r.width() * 0.25, 0, 0, -r.height() * 0.25),
               b = r.adjusted(0, r.height() * 0.25, -r.width() * 0.25, 0);
        p.drawRect(a);
        p.setBrush(Qt::white);
        p.drawRect(b);
    } else if (Has(n, "max")) {
        p.drawRect(r);
    } else if (Has(n, "min")) {
        p.drawLine(QPointF(r.left(), m.y()), QPointF(r.right(), m.y()));
    } else if (Has(n, "menu") || Has(n, "list") || Has(n, "pages")) {
        for (int i = 0; i < 3; ++i) {
            qreal y = r.top() + r.height() * (0.15 + 0.35 * i);
            p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
        }
    } else if (Has(n, "start") || Has(n, "record")) {
        p.setPen(Qt::NoPen);
        p.setBrush(c == kDisabled ? kDisabled : kRed);
        p.drawEllipse(r);
    } else if (Has(n, "pause")) {
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRect(QRectF(r.left() + r.width() * 0.1, r.top(), r.width() * 0.28, r.height()));
        p.drawRect(QRectF(r.right() - r.width() * 0.38, r.top(), r.width() * 0.28, r.height()));
    } else if (Has(n, "continue") || Has(n, "play")) {
        QPainterPath t;
        t.moveTo(r.left() + r.width() * 0.15, r.top());
        t.lineTo(r.right(), m.y());
        t.lineTo(r.left() + r.width() * 0.15, r.bottom());
        t.closeSubpath();
        p.fillPath(t, c);
    } else if (Has(n, "stop") || Has(n, "square")) {
        if (Has(n, "stop")) {
            p.setPen(Qt::NoPen);
            p.setBrush(c);
        }
        p.drawRect(r.adjusted(r.width() * 0.1, r.height() * 0.1, -r.width() * 0.1, -r.height() * 0.1));
    } else if (Has(n, "microphone")) {
        p.drawRoundedRect(QRectF(m.x() - r.width() * 0.18, r.top(), r.width() * 0.36, r.height() * 0.6),
                          r.width() * 0.18, r.width() * 0.18);
        p.drawArc(QRectF(r.left() + r.width() * 0.1, r.top() + r.height() * 0.2, r.width() * 0.8, r.height() * 0.6),
                  180 * 16, 180 * 16);
        p.drawLine(QPointF(m.x(), r.top() + r.height() * 0.8), QPointF(m.x(), r.bottom()));
        if (Has(n, "mute")) p.setPen(QPen(kRed, pen.widthF())), p.drawLine(r.topLeft(), r.bottomRight());
    } else if (Has(n, "system") || Has(n, "volume") || Has(n, "sound")) {
        QPainterPath s;
        s.moveTo(r.left(), m.y() - r.height() * 0.18);
        s.lineTo(r.left() + r.width() * 0.25, m.y() - r.height() * 0.18);
        s.lineTo(r.left() + r.width() * 0.55, r.top());
        s.lineTo(r.left() + r.width() * 0.55, r.bottom());
        s.lineTo(r.left() + r.width() * 0.25, m.y() + r.height() * 0.18);
        s.lineTo(r.left(), m.y() + r.height() * 0.18);
        s.closeSubpath();
        p.fillPath(s, c);
        p.drawArc(QRectF(r.left() + r.width() * 0.4, r.top() + r.height() * 0.2, r.width() * 0.5, r.height() * 0.6),
                  -60 * 16, 120 * 16);
        if (Has(n, "mute")) p.setPen(QPen(kRed, pen.widthF())), p.drawLine(r.topLeft(), r.bottomRight());
    } else if (Has(n, "refresh") || Has(n, "rotate") || Has(n, "fresh") || Has(n, "undo") || Has(n, "back")) {
        p.drawArc(r, 30 * 16, 300 * 16);
        p.drawLine(QPointF(r.right(), r.top()), QPointF(r.right(), m.y() - r.height() * 0.1));
    } else if (Has(n, "mirror")) {
        p.drawLine(QPointF(m.x(), r.top()), QPointF(m.x(), r.bottom()));
        QPainterPath a, b;
        a.moveTo(m.x() - 2, r.top() + 2), a.lineTo(r.left(), r.bottom()), a.lineTo(m.x() - 2, r.bottom()),
            a.closeSubpath();
        b.moveTo(m.x() + 2, r.top() + 2), b.lineTo(r.right(), r.bottom()), b.lineTo(m.x() + 2, r.bottom()),
            b.closeSubpath();
        p.fillPath(a, c);
        p.drawPath(b);
    } else if (Has(n, "setting") || Has(n, "configure")) {
        p.drawEllipse(m, r.width() * 0.2, r.height() * 0.2);
        for (int i = 0; i < 8; ++i) {
            qreal a = i * M_PI / 4;
            p.drawLine(QPointF(m.x() + std::cos(a) * r.width() * 0.32, m.y() + std::sin(a) * r.height() * 0.32),
                       QPointF(m.x() + std::cos(a) * r.width() * 0.5, m.y() + std::sin(a) * r.height() * 0.5));
        }
    } else if (Has(n, "web")) {
        p.drawEllipse(r);
        p.drawEllipse(QRectF(m.x() - r.width() * 0.2, r.top(), r.width() * 0.4, r.height()));
        p.drawLine(QPointF(r.left(), m.y()), QPointF(r.right(), m.y()));
    } else if (Has(n, "customer")) {
        p.drawEllipse(QRectF(m.x() - r.width() * 0.2, r.top(), r.width() * 0.4, r.height() * 0.4));
        p.drawArc(QRectF(r.left(), r.top() + r.height() * 0.5, r.width(), r.height()), 0, 180 * 16);
    } else if (Has(n, "update") || Has(n, "up")) {
        p.drawLine(QPointF(m.x(), r.bottom()), QPointF(m.x(), r.top()));
        p.drawLine(QPointF(m.x(), r.top()), QPointF(r.left() + r.width() * 0.2, m.y() - r.height() * 0.1));
        p.drawLine(QPointF(m.x(), r.top()), QPointF(r.right() - r.width() * 0.2, m.y() - r.height() * 0.1));
    } else if (Has(n, "down") || Has(n, "drop") || Has(n, "scroll_cbx") || Has(n, "COMBOBOX")) {
        p.drawLine(QPointF(r.left(), r.top() + r.height() * 0.3), QPointF(m.x(), r.bottom() - r.height() * 0.3));
        p.drawLine(QPointF(m.x(), r.bottom() - r.height() * 0.3), QPointF(r.right(), r.top() + r.height() * 0.3));
    } else if (Has(n, "left") || Has(n, "prev")) {
        p.drawLine(QPointF(r.right() - r.width() * 0.3, r.top()), QPointF(r.left() + r.width() * 0.3, m.y()));
        p.drawLine(QPointF(r.left() + r.width() * 0.3, m.y()), QPointF(r.right() - r.width() * 0.3, r.bottom()));
    } else if (n == "btn_arrow") {
        // The paint tool's arrow: a shaft with its head at the top right.
        const QPointF tip = r.topRight();
        p.drawLine(r.bottomLeft(), tip);
        p.drawLine(tip, QPointF(tip.x() - r.width() * 0.45, tip.y()));
        p.drawLine(tip, QPointF(tip.x(), tip.y() + r.height() * 0.45));
    } else if (Has(n, "right") || Has(n, "next")) {
        p.drawLine(QPointF(r.left() + r.width() * 0.3, r.top()), QPointF(r.right() - r.width() * 0.3, m.y()));
        p.drawLine(QPointF(r.right() - r.width() * 0.3, m.y()), QPointF(r.left() + r.width() * 0.3, r.bottom()));
    } else if (Has(n, "ok") || Has(n, "check") || Has(n, "SUCCESS")) {
        p.drawLine(QPointF(r.left(), m.y()), QPointF(r.left() + r.width() * 0.4, r.bottom() - r.height() * 0.15));
        p.drawLine(QPointF(r.left() + r.width() * 0.4, r.bottom() - r.height() * 0.15),
                   QPointF(r.right(), r.top() + r.height() * 0.15));
    } else if (Has(n, "circle") || Has(n, "center")) {
        p.drawEllipse(r);
    } else if (Has(n, "line")) {
        p.drawLine(r.bottomLeft(), r.topRight());
    } else if (Has(n, "free") || Has(n, "paint") || Has(n, "edit") || Has(n, "pen")) {
        QPainterPath w;
        w.moveTo(r.left(), r.bottom());
        w.cubicTo(r.left() + r.width() * 0.3, r.top(), r.left() + r.width() * 0.6, r.bottom(), r.right(), r.top());
        p.drawPath(w);
    } else if (Has(n, "text") || Has(n, "keyboard")) {
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(QPointF(m.x(), r.top()), QPointF(m.x(), r.bottom()));
    } else if (Has(n, "screenshot") || Has(n, "camera") || Has(n, "image")) {
        p.drawRoundedRect(r.adjusted(0, r.height() * 0.2, 0, 0), 2, 2);
        p.drawEllipse(QPointF(m.x(), m.y() + r.height() * 0.1), r.width() * 0.18, r.height() * 0.18);
    } else if (Has(n, "add")) {
        p.drawLine(QPointF(m.x(), r.top()), QPointF(m.x(), r.bottom()));
        p.drawLine(QPointF(r.left(), m.y()), QPointF(r.right(), m.y()));
    } else if (Has(n, "operate") || Has(n, "more")) {
        p.setBrush(c);
        for (int i = -1; i <= 1; ++i) p.drawEllipse(QPointF(m.x() + i * r.width() * 0.35, m.y()), 1.5, 1.5);
    } else if (Has(n, "folder")) {
        QPainterPath f;
        f.moveTo(r.left(), r.bottom());
        f.lineTo(r.left(), r.top());
        f.lineTo(r.left() + r.width() * 0.4, r.top());
        f.lineTo(r.left() + r.width() * 0.5, r.top() + r.height() * 0.2);
        f.lineTo(r.right(), r.top() + r.height() * 0.2);
        f.lineTo(r.right(), r.bottom());
        f.closeSubpath();
        p.drawPath(f);
    } else if (Has(n, "lock")) {
        p.drawRect(QRectF(r.left(), m.y(), r.width(), r.height() / 2));
        p.drawArc(QRectF(r.left() + r.width() * 0.2, r.top(), r.width() * 0.6, r.height() * 0.9),
                  Has(n, "unlock") ? 30 * 16 : 0, 180 * 16);
    } else if (Has(n, "size")) {
        qreal d = Has(n, "max") ? 0.45 : Has(n, "medium") ? 0.3 : 0.15;
        p.setBrush(c);
        p.drawEllipse(m, r.width() * d, r.height() * d);
    } else if (Has(n, "stranparent") || Has(n, "transparent")) {
        p.setPen(QPen(c, pen.widthF(), Qt::DotLine));
        p.drawRect(r);
    } else if (Has(n, "question") || Has(n, "introduce")) {
        p.drawEllipse(r);
        p.drawArc(QRectF(m.x() - r.width() * 0.18, r.top() + r.height() * 0.2, r.width() * 0.36, r.height() * 0.3),
                  -90 * 16, 270 * 16);
        p.drawPoint(QPointF(m.x(), r.bottom() - r.height() * 0.15));
    } else if (Has(n, "time") || Has(n, "task") || Has(n, "date") || Has(n, "subsection")) {
        p.drawEllipse(r);
        p.drawLine(m, QPointF(m.x(), r.top() + r.height() * 0.2));
        p.drawLine(m, QPointF(r.right() - r.width() * 0.25, m.y()));
    } else if (Has(n, "shutdown")) {
        p.drawArc(r, 120 * 16, 300 * 16);
        p.drawLine(QPointF(m.x(), r.top() - 1), QPointF(m.x(), m.y()));
    } else if (Has(n, "monitor") || Has(n, "window") || Has(n, "tray") || Has(n, "mode") || Has(n, "resolution")) {
        p.drawRect(r.adjusted(0, 0, 0, -r.height() * 0.25));
        p.drawLine(QPointF(m.x(), r.bottom() - r.height() * 0.25), QPointF(m.x(), r.bottom()));
        if (Has(n, "error")) p.setPen(QPen(kRed, pen.widthF())), p.drawLine(r.topLeft(), r.bottomRight());
    } else if (Has(n, "wtmark") || Has(n, "star")) {
        QPainterPath s;
        for (int i = 0; i < 10; ++i) {
            qreal a = -M_PI / 2 + i * M_PI / 5, rr = (i % 2 ? 0.42 : 1.0) * r.width() / 2;
            QPointF q(m.x() + std::cos(a) * rr, m.y() + std::sin(a) * rr);
            i ? s.lineTo(q) : s.moveTo(q);
        }
        s.closeSubpath();
        Has(n, "star2") ? p.fillPath(s, kAccent) : p.drawPath(s);
    } else if (Has(n, "voice")) {
        Glyph(p, "system", r0, c);
    } else {
        p.drawRoundedRect(r, 2, 2);
    }
}

QImage Strip(int frames, QSize frame) {
    QImage img(frame.width() * frames, frame.height(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

// 8 states: unchecked normal/hover/pushed/disabled, then checked.
QImage CheckStrip(bool radio, int size) {
    QImage img = Strip(8, QSize(size, size));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 8; ++i) {
        QRectF f(i * size + 1.5, 1.5, size - 3, size - 3);
        int st = i % 4;
        bool on = i >= 4;
        p.setPen(QPen(st == 3 ? kDisabled : st == 0 ? QColor(0x99, 0x99, 0x99) : kAccent, 1.2));
        p.setBrush(on ? (st == 3 ? kDisabled : kAccent) : QColor(Qt::white));
        radio ? p.drawEllipse(f) : p.drawRoundedRect(f, 2, 2);
        if (on) {
            p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap));
            if (radio) {
                p.setBrush(Qt::white);
                p.drawEllipse(f.center(), size * 0.15, size * 0.15);
            } else {
                p.drawLine(QPointF(f.left() + 3, f.center().y()), QPointF(f.center().x() - 1, f.bottom() - 3));
                p.drawLine(QPointF(f.center().x() - 1, f.bottom() - 3), QPointF(f.right() - 3, f.top() + 3));
            }
        }
    }
    return img;
}

QImage Bar(QSize s, QColor c, bool vertical = false) {
    QImage img(s, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    qreal rad = (vertical ? s.width() : s.height()) / 2.0;
    p.drawRoundedRect(QRectF(0, 0, s.width(), s.height()), rad, rad);
    return img;
}

QImage Panel(QSize s, QColor fill, QColor border, int radius, int shadow = 0) {
    QImage img(s, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = shadow; i > 0; --i) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 40 / shadow));
        p.drawRoundedRect(QRectF(shadow - i, shadow - i, s.width() - 2 * (shadow - i), s.height() - 2 * (shadow - i)),
                          radius + i, radius + i);
    }
    p.setPen(border.isValid() ? QPen(border, 1) : QPen(Qt::NoPen));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(shadow + 0.5, shadow + 0.5, s.width() - 2 * shadow - 1, s.height() - 2 * shadow - 1),
                      radius, radius);
    return img;
}

// A frame strip of a spinner/progress animation.
QImage Animation(int frames, int size, bool ring) {
    QImage img = Strip(frames, QSize(size, size));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < frames; ++i) {
        QRectF f(i * size + 4, 4, size - 8, size - 8);
        if (ring) {
            p.setPen(QPen(kLight, size / 12.0));
            p.drawEllipse(f);
            p.setPen(QPen(kAccent, size / 12.0, Qt::SolidLine, Qt::RoundCap));
            p.drawArc(f, 90 * 16, -int(360.0 * 16 * (frames - i) / frames));
            // The countdown's seconds: 3, 2, 1 over equal thirds of the frames.
            QFont digits;
            digits.setPixelSize(size / 2);
            digits.setBold(true);
            p.setFont(digits);
            p.setPen(Qt::white);
            p.drawText(f, Qt::AlignCenter, QString::number(3 - i * 3 / frames));
        } else {
            for (int d = 0; d < 8; ++d) {
                qreal a = d * M_PI / 4;
                int age = (d - i % 8 + 8) % 8;
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(kAccent.red(), kAccent.green(), kAccent.blue(), 255 - age * 28));
                p.drawEllipse(QPointF(f.center().x() + std::cos(a) * f.width() * 0.4,
                                      f.center().y() + std::sin(a) * f.height() * 0.4),
                              size / 14.0, size / 14.0);
            }
        }
    }
    return img;
}

int ButtonSize(const QString& group, const QString& n) {
    if (group == "png_record_bar" && (Has(n, "start") || Has(n, "pause") || Has(n, "continue") || Has(n, "stop")))
        return 64;
    if (group == "PNGGLOBAL" && (Has(n, "MAIN_CLOSE") || Has(n, "MAXIMIZE") || Has(n, "MINIMIZE") ||
                                 Has(n, "RESTORE") || Has(n, "MENU") || Has(n, "black")))
        return 30;
    if (group == "png_option_flow") return 20;  // four buttons and the time fit the 250 x 38 ball
    if (group == "png_paint_tool" || group == "png_view_camera") return 32;
    if (Has(n, "slider")) return 14;
    return 24;
}

QImage Draw(const QString& group, const QString& n) {
    if (group == "ICON") {  // the program's mark: a record dot in an orange tile
        QImage img(256, 256, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(kAccent);
        p.drawRoundedRect(QRectF(8, 8, 240, 240), 56, 56);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(128, 128), 72, 72);
        p.setBrush(kRed);
        p.drawEllipse(QPointF(128, 128), 44, 44);
        return img;
    }
    if (group == "CURSOR") {  // a pen with its tip at the bottom left
        QImage img(24, 24, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(2, 22), QPointF(21, 3));
        p.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(2, 22), QPointF(21, 3));
        return img;
    }
    if (n.startsWith("COLOR_")) {
        QImage img(4, 4, QImage::Format_ARGB32_Premultiplied);
        img.fill(n == "COLOR_WHITE"  ? QColor(Qt::white)
                 : n == "COLOR_GRAY" ? QColor(0x99, 0x99, 0x99)
                                     : QColor(0xEE, 0xEE, 0xEE));
        return img;
    }
    if (Has(n, "CHECKBOX") || n == "bg_chk" || Has(n, "TREE_CHECKBOX")) return CheckStrip(false, 16);
    if (Has(n, "RADIO")) return CheckStrip(true, 16);
    if (n == "ANIMATE_TIMING") return Animation(75, 120, true);
    if (n == "animate_loading") return Animation(25, 140, false);
    if (Has(n, "loading_dotted")) return Animation(8, 40, false);
    if (n == "animate_audio_view") {
        QImage img = Strip(10, QSize(40, 24));
        QPainter p(&img);
        for (int i = 0; i < 10; ++i)
            for (int b = 0; b < 5; ++b) {
                int h = 4 + int(16 * std::fabs(std::sin((i + b * 2) * 0.6)));
                p.fillRect(QRect(i * 40 + 4 + b * 7, 22 - h, 4, h), kAccent);
            }
        return img;
    }
    if (n == "bg_label_record") {  // a list row's background, stretched edge to edge
        QImage img(40, 30, QImage::Format_ARGB32_Premultiplied);
        img.fill(QColor(0xF3, 0xF3, 0xF3));
        return img;
    }
    if (n == "icon_menu_file_operate") {
        QImage img = Strip(3, QSize(16, 16));
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        const char* glyphs[] = {"edit", "folder", "delete"};
        for (int i = 0; i < 3; ++i) Glyph(p, glyphs[i], QRectF(i * 16, 0, 16, 16), kGrey);
        return img;
    }
    if (n == "icon_tray") {
        QImage img = Strip(7, QSize(16, 16));
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        // By the menu's icon index: continue, pause, stop, floating ball,
        // main window, settings, exit.
        const char* glyphs[] = {"continue", "pause", "stop", "restore", "max", "setting", "close"};
        for (int i = 0; i < 7; ++i) Glyph(p, glyphs[i], QRectF(i * 16, 0, 16, 16), kGrey);
        return img;
    }
    if (Has(n, "slider_empty") || Has(n, "PROGRESS_EMPTY") || n == "BG_SLIDERBAR" || Has(n, "slr_volume_empty") ||
        Has(n, "PROG_BKGND") || Has(n, "DEGREE_EMPTY"))
        return Bar(Has(n, "VERT") ? QSize(8, 100) : QSize(100, 8), kLight, Has(n, "VERT"));
    if (Has(n, "slider_full") || Has(n, "PROGRESS_POS") || Has(n, "POS_SLIDERBAR") || Has(n, "slr_volume_full") ||
        Has(n, "PROG_BAR") || Has(n, "DEGREE_POS") || Has(n, "DEGREE_SELECT"))
        return Bar(Has(n, "VERT") ? QSize(8, 100) : QSize(100, 8), kAccent, Has(n, "VERT"));
    if (Has(n, "switch_empty")) return Bar(QSize(36, 20), kLight);
    if (Has(n, "switch_full")) return Bar(QSize(36, 20), kAccent);
    if (n == "btn_switch") {
        QImage img(QSize(20, 20), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0, 0, 0, 40), 1));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(2, 2, 16, 16));
        return img;
    }
    if (Has(n, "SHADOW")) return Panel(QSize(40, 40), Qt::white, QColor(), Has(n, "ROUND") ? 8 : 0, 8);
    if (Has(n, "menu") && n.startsWith("bg", Qt::CaseInsensitive))
        return Panel(QSize(30, 30), QColor(0xF2, 0xF2, 0xF2), kLight, Has(n, "round") ? 6 : 0);
    if (Has(n, "LINE_BOTTOM")) {
        QImage img(8, 8, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter(&img).fillRect(QRect(0, 7, 8, 1), Has(n, "LIGHT") ? QColor(0xEE, 0xEE, 0xEE) : kLight);
        return img;
    }
    if (n == "BTN_NORMAL" || n == "BTN_STRONG" || Has(n, "btn_normal") || Has(n, "btn_strong") || n == "btn_tab" ||
        Has(n, "SYS_HEADER") || Has(n, "TAB_PAGE") || Has(n, "MENU_SKIN")) {
        bool strong = Has(n, "strong");
        QImage img = Strip(4, QSize(24, 24));
        QPainter p(&img);
        for (int st = 0; st < 4; ++st) {
            QColor fill = strong ? (st == 3   ? kDisabled
                                    : st == 2 ? kAccentDark
                                    : st == 1 ? kAccent.lighter(110)
                                              : kAccent)
                                 : (st == 2   ? QColor(0xEE, 0xEE, 0xEE)
                                    : st == 1 ? QColor(0xFA, 0xFA, 0xFA)
                                              : QColor(Qt::white));
            QImage f = Panel(QSize(24, 24), fill, strong ? QColor() : (st == 1 ? kAccent : kLight), 4);
            p.drawImage(st * 24, 0, f);
        }
        return img;
    }
    if (group == "png_select_window" && n == "bg_thumb") {  // grey tile, orange edge when hovered or chosen
        QImage img = Strip(4, QSize(24, 24));
        QPainter p(&img);
        for (int st = 0; st < 4; ++st)
            p.drawImage(st * 24, 0,
                        Panel(QSize(24, 24), QColor(0xF0, 0xF0, 0xF0), st == 1 || st == 2 ? kAccent : kLight, 4));
        return img;
    }
    if (group == "png_option_flow" && n == "bg_head") {  // the ball's mark: a recording dot
        QImage img(16, 16, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(kRed);
        p.drawEllipse(QRectF(2, 2, 12, 12));
        return img;
    }
    if (n.startsWith("bg", Qt::CaseInsensitive) || n.startsWith("bkg") || Has(n, "SYS_BORDER") || Has(n, "WND_BKGND") ||
        Has(n, "MENU_BORDER") || Has(n, "SCROLL") || n == "cbx_liststyle_bg" || Has(n, "CBB_LISTITEM") ||
        Has(n, "SPLIT") || Has(n, "TREE") || Has(n, "MENU_SEP") || Has(n, "sb_no_bkgnd")) {
        // The hover bubble's nine-grid keeps 30 pixels on its left: wide enough for a middle.
        QSize s = Has(n, "lsv_empty") || Has(n, "list_empty") || Has(n, "load_fail") ? QSize(160, 110)
                  : n == "bg_tip_message"                                            ? QSize(64, 30)
                                                                                     : QSize(40, 30);
        // The countdown's hot-key panel and the hover bubble carry light text.
        bool dark = Has(n, "black") || n == "bg_flow_hotkey" || n == "bg_tip_message";
        QImage img = Panel(s, dark ? QColor(0x33, 0x33, 0x33) : QColor(0xF7, 0xF7, 0xF7), kLight, 4);
        if (s.width() > 100) {
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            Glyph(p, Has(n, "fail") ? "FAIL" : "window", QRectF(40, 15, 80, 80), kDisabled);
        }
        return img;
    }
    bool strip = n.startsWith("btn", Qt::CaseInsensitive) || n.startsWith("SYS_BTN") || n.startsWith("SYS_SPIN") ||
                 Has(n, "SYS_DROPBTN") || Has(n, "SLIDER_THUMB") || n == "BTN_COMBOBOX_PNG" || n == "BTN_DEGREE";
    if (strip) {
        int sz = ButtonSize(group, n);
        bool wide =
            group == "PNGGLOBAL" && (n == "BTN_WEB" || n == "BTN_CUSTOMER" || n == "BTN_UPDATE" ||
                                     (Has(n, "_black") && (Has(n, "web") || Has(n, "customer") || Has(n, "update"))));
        QSize frame = wide ? QSize(90, 30) : QSize(sz, sz);
        QImage img = Strip(4, frame);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        for (int st = 0; st < 4; ++st) {
            QRectF f(st * frame.width(), 0, frame.width(), frame.height());
            if (Has(n, "slider") || Has(n, "THUMB") || Has(n, "sdr_volume")) {
                p.setPen(QPen(st == 3 ? kDisabled : kAccent, 2));
                p.setBrush(Qt::white);
                p.drawEllipse(f.adjusted(2, 2, -2, -2));
                continue;
            }
            if (st == 1 || st == 2) {
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(0, 0, 0, st == 1 ? 18 : 36));
                p.drawRoundedRect(f.adjusted(1, 1, -1, -1), 4, 4);
            }
            QRectF g = wide ? QRectF(f.left() + 2, f.top() + 3, 24, 24) : f;
            Glyph(p, n, g, StateColor(st, Has(n, "black")));
        }
        return img;
    }
    // Single glyph (icons, pictures), drawn at the size it is shown: the web
    // view's failure mark is 40 pixels.
    int sz = n == "ICON_FAIL"                                                                             ? 40
             : Has(n, "img_")                                                                             ? 20
             : n.startsWith("icon") || Has(n, "cbx_icon") || Has(n, "SYS_") || group == "png_option_flow" ? 16
                                                                                                          : 24;
    QImage img(sz, sz, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    Glyph(p, n, QRectF(0, 0, sz, sz), Has(n, "SUCCESS") ? kGreen : Has(n, "FAIL") || Has(n, "conflict") ? kRed : kGrey);
    return img;
}

// Animated pictures kept as GIF: the frames of the matching strip.
QByteArray DrawGif(const QString& n) {
    const int frames = 8, size = 48;
    QImage strip = Animation(frames, size, !Has(n, "loading"));
    std::vector<QImage> list;
    for (int i = 0; i < frames; ++i) list.push_back(strip.copy(i * size, 0, size, size));
    return WriteGif(list, 90, Qt::white);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: DrawImages <uires.idx> <out dir>\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QFile idx(QString::fromLocal8Bit(argv[1]));
    if (!idx.open(QIODevice::ReadOnly)) return 1;
    QDir out(QString::fromLocal8Bit(argv[2]));
    QXmlStreamReader x(&idx);
    QString group;
    int depth = 0, written = 0;
    while (!x.atEnd()) {
        auto t = x.readNext();
        if (t == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 2) group = x.name().toString();
            if (depth == 3 && x.name() == QLatin1String("file")) {
                QString path = x.attributes().value("path").toString();
                if (!path.startsWith("img/")) continue;
                QString dest = out.filePath(path);
                QDir().mkpath(QFileInfo(dest).path());
                if (path.endsWith(".gif")) {
                    QFile gif(dest);
                    if (!gif.open(QIODevice::WriteOnly) ||
                        gif.write(DrawGif(x.attributes().value("name").toString())) <= 0) {
                        std::fprintf(stderr, "cannot write %s\n", qPrintable(dest));
                        return 1;
                    }
                    ++written;
                    continue;
                }
                QImage img = Draw(group, x.attributes().value("name").toString());
                if (!img.save(dest, "PNG")) {
                    std::fprintf(stderr, "cannot write %s\n", qPrintable(dest));
                    return 1;
                }
                ++written;
            }
        } else if (t == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    if (x.hasError()) {
        std::fprintf(stderr, "%s\n", qPrintable(x.errorString()));
        return 1;
    }
    std::printf("%d pictures\n", written);
    return 0;
}
