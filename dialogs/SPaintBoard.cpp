#include "dialogs/SPaintBoard.h"

#include "common/PathUtil.h"
#include "common/StrConv.h"
#include "platform/soui/SAttr.h"
#include "platform/soui/SWindowShape.h"

#include <QBitmap>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <filesystem>

namespace SOUI {

namespace {
// Shared by every board, as the caret blink of one board at a time needs.
int g_blinkFrames = 0;

QColor PenQColor(COLORREF c) {
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF), int((c >> 24) & 0xFF));
}

QString Q(const std::wstring& s) { return QString::fromStdWString(s); }
}  // namespace

SPaintBoard::SPaintBoard() {
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    // No input method until the text tool is chosen.
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

SPaintBoard::~SPaintBoard() { HostTimeline(false); }

HRESULT SPaintBoard::SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading) {
    if (EqualNoCase(name.c_str(), L"canHistory")) {
        m_canHistory = ParseBool(value) ? 1 : 0;
        return S_OK;
    }
    if (EqualNoCase(name.c_str(), L"penWidth")) {
        m_penWidth = ParseInt(value, m_penWidth);
        return S_OK;
    }
    if (EqualNoCase(name.c_str(), L"penColor")) {
        auto c = ParseColor(value);
        if (!c) return E_FAIL;
        m_penColor = *c;
        return S_OK;
    }
    if (EqualNoCase(name.c_str(), L"penType")) {
        static const struct {
            const wchar_t* name;
            int type;
        } types[] = {{L"rectangle", kRectangle}, {L"arrow", kArrow}, {L"circle", kCircle},
                     {L"free", kFree},           {L"line", kLine},   {L"text", kText}};
        for (const auto& t : types)
            if (value == t.name) {
                m_penType = t.type;
                return S_OK;
            }
        return E_FAIL;
    }
    return SWindow::SetAttribute(name, value, bLoading);
}

void SPaintBoard::SetPenWidth(int width) {
    m_penWidth = width;
    m_textSize = width * 8;
}

void SPaintBoard::HostTimeline(bool on) {
    if (on == m_timelineOn) return;
    SHostWnd* host = GetContainer();
    if (!host) return;
    if (on)
        host->RegisterTimelineHandler(this);
    else
        host->UnregisterTimelineHandler(this);
    m_timelineOn = on;
}

void SPaintBoard::SetPenType(int type) {
    if (m_penType == kText) CommitText();
    m_commit = false;
    m_preview = false;
    m_end = true;
    if (m_penType == kText) {
        setAttribute(Qt::WA_InputMethodEnabled, false);
        HostTimeline(false);
    }
    if (type == kText) {
        m_end = false;
        HostTimeline(true);
        SetFocus();
        setAttribute(Qt::WA_InputMethodEnabled, true);
    }
    m_penType = type;
    Redraw();
}

void SPaintBoard::SetHistoryFolder(const std::wstring& folder) {
    m_historyFolder = folder;
    if (!IsDirectoryPath(folder)) MakeDirTree(folder);
}

void SPaintBoard::SaveSnapshot() {
    if (m_canvas.isNull()) return;
    std::wstring folder = m_historyFolder;
    if (!folder.empty() && folder.back() != L'/') folder += L'/';
    std::wstring path = folder + std::to_wstring(m_snapshotCounter) + L".png";
    if (!m_canvas.save(Q(path), "PNG")) return;
    ++m_snapshotCounter;
    m_history.push_back(path);
}

bool SPaintBoard::DeleteHistory() {
    std::error_code ec;
    std::filesystem::directory_iterator it(Unicode2Utf8Str(m_historyFolder), ec);
    if (ec) return false;
    for (const auto& entry : it)
        if (entry.is_regular_file(ec)) std::filesystem::remove(entry.path(), ec);
    m_history.clear();
    return true;
}

void SPaintBoard::OnDestroy() {
    HostTimeline(false);
    DeleteHistory();
}

void SPaintBoard::CreateCanvas() {
    m_canvas = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    m_canvas.fill(Qt::transparent);
    QPainter p(&m_canvas);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.fillRect(m_canvas.rect(), PenQColor(0x01FFFFFF));
    p.end();
    SaveSnapshot();
}

QFont SPaintBoard::TextFont() const {
    QFont f(QStringLiteral("微软雅黑"));
    f.setPixelSize(std::max(1, m_textSize));
    f.setWeight(QFont::Medium);
    return f;
}

int SPaintBoard::MeasureChar(wchar_t c) const {
    return QFontMetrics(TextFont()).horizontalAdvance(QString::fromWCharArray(&c, 1));
}

void SPaintBoard::DrawShape(QPainter& p, bool withCaret) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, m_penType == kArrow || m_penType == kFree || m_penType == kCircle);
    QPen pen(PenQColor(m_penColor), m_penWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.setFont(TextFont());
    // Outlines stay inside the dragged rectangle: inset by half the width.
    QRectF frame = QRectF(QRect(m_start, m_current).normalized());
    qreal half = m_penWidth / 2.0;
    QRectF inside = frame.adjusted(half, half, -half, -half);
    switch (m_penType) {
        case kRectangle: p.drawRect(inside); break;
        case kCircle: p.drawEllipse(inside); break;
        case kLine: p.drawLine(m_start, m_current); break;
        case kArrow: {
            // A line twice the pen width ending in a filled head four line
            // widths long and wide.
            qreal w = 2.0 * m_penWidth;
            QPointF a(m_start), b(m_current);
            QPointF d = b - a;
            qreal len = std::hypot(d.x(), d.y());
            if (len < 0.5) break;
            QPointF u = d / len, n(-u.y(), u.x());
            qreal head = std::min(4.0 * w, len);
            QPointF base = b - u * head;
            p.setPen(QPen(PenQColor(m_penColor), w, Qt::SolidLine, Qt::FlatCap));
            p.drawLine(a, base);
            p.setPen(Qt::NoPen);
            p.setBrush(PenQColor(m_penColor));
            QPointF tri[3] = {b, base + n * (2.0 * w), base - n * (2.0 * w)};
            p.drawPolygon(tri, 3);
            break;
        }
        case kFree: {
            QPainterPath path;
            path.moveTo(m_start);
            for (const QPoint& pt : m_freePoints) path.lineTo(pt);
            p.setPen(QPen(PenQColor(m_penColor), m_penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPath(path);
            break;
        }
        case kText: {
            std::wstring shown = m_text;
            shown.insert(std::min<size_t>(size_t(m_caretIndex), shown.size()), m_compositionText);
            QFontMetrics fm(TextFont());
            QString qs = Q(shown);
            m_textRect.setWidth(fm.horizontalAdvance(qs));
            m_textRect.setHeight(std::max(fm.height(), m_textSize));
            if (withCaret && m_caretVisible) {
                p.setPen(QPen(QColor(0, 0, 0, 255), m_penWidth));
                p.drawLine(m_caretPoint, m_caretPoint + QPoint(0, m_textSize));
            }
            p.setPen(PenQColor(m_penColor));
            p.drawText(m_textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, qs);
            break;
        }
        default: break;
    }
    p.restore();
}

void SPaintBoard::paintEvent(QPaintEvent*) {
    if (m_canvas.isNull()) CreateCanvas();
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, m_canvas);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (m_preview) DrawShape(p, !m_commit);
    FlushCommit();
}

void SPaintBoard::FlushCommit() {
    if (m_canvas.isNull()) CreateCanvas();
    if (m_commit) {
        if (m_preview) {
            QPainter cp(&m_canvas);
            DrawShape(cp, false);
        }
        if (m_canHistory) SaveSnapshot();
        std::vector<QPoint>().swap(m_freePoints);
    }
    if (m_end) {
        m_preview = false;
        m_commit = false;
    }
}

void SPaintBoard::Redraw() {
    if (m_shapeHost) {
        if (m_preview) {
            QImage picture = m_canvas.isNull() ? QImage(size(), QImage::Format_ARGB32_Premultiplied) : m_canvas.copy();
            if (m_canvas.isNull()) picture.fill(Qt::transparent);
            QPainter pp(&picture);
            DrawShape(pp, !m_commit);
            pp.end();
            ShapeHost(picture);
        } else {
            ShapeHost(m_canvas);
        }
    }
    update();
}

QRegion SPaintBoard::DrawnRegion(const QImage& picture) {
    if (picture.isNull()) return {};
    return QRegion(QBitmap::fromImage(picture.createAlphaMask(Qt::ThresholdAlphaDither)));
}

void SPaintBoard::SetShapeHost(bool on) {
    if (on == m_shapeHost) return;
    m_shapeHost = on;
    if (on)
        ShapeHost(m_canvas);
    else
        ClearWindowShape(window());
}

void SPaintBoard::ShapeHost(const QImage& picture) {
    QWidget* top = window();
    if (top) SetWindowShape(top, DrawnRegion(picture).translated(mapTo(top, QPoint(0, 0))));
}

void SPaintBoard::resizeEvent(QResizeEvent* e) {
    // The next paint makes a new canvas of the new size.
    m_canvas = QImage();
    SWindow::resizeEvent(e);
}

void SPaintBoard::RepaintNow() {
    if (m_shapeHost) Redraw();
    repaint();
}

void SPaintBoard::mousePressEvent(QMouseEvent* e) {
    e->accept();
    if (e->button() != Qt::LeftButton || m_penType == kNone) return;
    m_start = m_current = e->position().toPoint();
    m_end = false;
    if (m_penType != kText) m_commit = false;
    m_preview = true;
}

void SPaintBoard::mouseMoveEvent(QMouseEvent* e) {
    e->accept();
    if (!m_preview || !(e->buttons() & Qt::LeftButton)) return;
    QPoint pt = e->position().toPoint();
    if (m_penType == kFree) m_freePoints.push_back(pt);
    m_current = pt;
    Redraw();
}

void SPaintBoard::mouseReleaseEvent(QMouseEvent* e) {
    e->accept();
    if (e->button() != Qt::LeftButton || m_penType == kNone || !m_preview) return;
    QPoint pt = e->position().toPoint();
    m_current = pt;
    if (m_penType == kText) {
        m_preview = true;
        m_commit = false;
        m_end = false;
        if (!m_text.empty()) CommitText();
        m_textRect = QRect(pt.x(), pt.y(), 0, m_textSize);
        m_caretPoint = pt;
        m_caretIndex = 0;
        m_caretVisible = true;
        SetFocus();
    } else {
        m_preview = m_commit = m_end = true;
        // Into the canvas now, not at the next paint: a window cut to its
        // strokes is not painted where the new shape lies.
        FlushCommit();
    }
    Redraw();
}

void SPaintBoard::mouseDoubleClickEvent(QMouseEvent* e) { e->accept(); }

void SPaintBoard::keyPressEvent(QKeyEvent* e) {
    if (m_penType != kText) return SWindow::keyPressEvent(e);
    bool edited = true;
    if (e->key() == Qt::Key_Left) {
        if (!m_text.empty() && m_caretIndex > 0) {
            --m_caretIndex;
            m_caretPoint.rx() -= MeasureChar(m_text[size_t(m_caretIndex)]);
        }
    } else if (e->key() == Qt::Key_Right) {
        if (m_caretIndex < int(m_text.size())) {
            ++m_caretIndex;
            m_caretPoint.rx() += MeasureChar(m_text[size_t(m_caretIndex - 1)]);
        }
    } else if (e->key() == Qt::Key_Backspace) {
        if (!m_text.empty() && m_caretIndex > 0) {
            m_caretPoint.rx() -= MeasureChar(m_text[size_t(m_caretIndex - 1)]);
            m_text.erase(size_t(m_caretIndex - 1), 1);
            --m_caretIndex;
        }
    } else {
        std::wstring typed = e->text().toStdWString();
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) typed = L"\r";
        // Characters beyond the first 256 arrive through the input method.
        if (typed.size() == 1 && typed[0] < 256 && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            m_caretPoint.rx() += MeasureChar(typed[0]);
            m_text.insert(size_t(m_caretIndex), typed);
            ++m_caretIndex;
        } else {
            edited = false;
        }
    }
    if (edited) {
        m_preview = true;
        m_caretVisible = true;
        Redraw();
    }
    e->ignore();
}

void SPaintBoard::inputMethodEvent(QInputMethodEvent* e) {
    if (m_penType != kText) return;
    m_compositionText = e->preeditString().toStdWString();
    m_resultText = e->commitString().toStdWString();
    if (!m_resultText.empty()) {
        m_caretPoint.rx() += QFontMetrics(TextFont()).horizontalAdvance(Q(m_resultText));
        m_text.insert(size_t(m_caretIndex), m_resultText);
        m_caretIndex += int(m_resultText.size());
    }
    m_preview = true;
    Redraw();
    e->accept();
}

QVariant SPaintBoard::inputMethodQuery(Qt::InputMethodQuery query) const {
    // The composition window opens under the caret.
    if (query == Qt::ImCursorRectangle) return QRect(m_caretPoint, QSize(1, m_textSize));
    if (query == Qt::ImEnabled) return m_penType == kText;
    return SWindow::inputMethodQuery(query);
}

void SPaintBoard::CommitText() {
    if (m_penType != kText || m_text.empty()) return;
    // Drawn into the canvas here rather than by a forced paint: a window
    // that cannot paint at this moment must not lose the typed text.
    if (m_canvas.isNull()) CreateCanvas();
    {
        QPainter cp(&m_canvas);
        DrawShape(cp, false);
    }
    if (m_canHistory) SaveSnapshot();
    m_text.clear();
    m_compositionText.clear();
    Redraw();
}

void SPaintBoard::OnNextFrame() {
    if (m_penType != kText) {
        m_caretVisible = false;
        return;
    }
    if (++g_blinkFrames >= 50) {
        g_blinkFrames = 0;
        m_caretVisible = !m_caretVisible;
        RepaintNow();
    }
}

void SPaintBoard::Undo() {
    if (m_penType == kText && !m_text.empty()) {
        m_text.clear();
        m_compositionText.clear();
        m_preview = false;
        m_commit = false;
        Redraw();
        return;
    }
    size_t n = m_history.size();
    if (n < 2) return;
    std::wstring previous = m_history[n - 2];
    if (!FileExists(previous)) return;
    QImage restored(Q(previous));
    if (restored.isNull()) return;
    m_history.resize(n - 2);
    m_canvas = restored.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    m_commit = true;
    m_preview = false;
    m_end = true;
    Redraw();
}

void SPaintBoard::Clear() {
    if (!m_canvas.isNull()) m_canvas.fill(PenQColor(kCanvasFill));
    m_text.clear();
    m_resultText.clear();
    m_compositionText.clear();
    m_end = true;
    m_commit = true;
    m_preview = false;
    Redraw();
}

}  // namespace SOUI
