/*
 * Draws a download's progress bar: a grey one-pixel frame around a white inner area, then either
 * the share of space allocated so far or one coloured band per section. SetFigures stores a new
 * set of figures and asks for a repaint, and paintEvent picks what to draw from the state and the
 * file size. Before Prepared only the frame shows. A zero size shows "..." unless the download
 * completed, in which case the whole bar is green. Each section's band runs from its initial start
 * to its current start, scaled to the widget's width in thousandths of the file.
 */
#include "dialogs/SectionBar.h"

#include "app/PrintfText.h"
#include "engine/DownloadState.h"
#include "engine/DownloadStub.h"

#include <QPainter>

#include <algorithm>

namespace {

const QColor kFrame(127, 127, 127);
const QColor kWorking(0, 162, 232);
const QColor kFailed(218, 38, 38);
const QColor kStopped(255, 201, 14);
const QColor kComplete(6, 176, 37);
const QColor kAllocated(195, 195, 195);
constexpr uint64_t kPerMille = 1000;
constexpr int kTextFlags = Qt::AlignCenter | Qt::TextSingleLine;

// Working is checked first and complete second, so a working section never shows as failed; a
// section that is none of the three shows yellow.
QColor SectionColor(const SectionSnapshot& section)
{
    if (section.m_bIsWorking)
        return kWorking;
    if (section.IsComplete())
        return kComplete;
    return section.m_bIsFailed ? kFailed : kStopped;
}

} // namespace

CSectionBar::CSectionBar(QWidget* parent) : QWidget(parent)
{
    setMinimumHeight(fontMetrics().height() + 4);
}

void CSectionBar::SetFigures(Figures figures)
{
    m_figures = std::move(figures);
    update();
}

void CSectionBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect frame = rect();
    painter.fillRect(frame, kFrame);
    const QRect inner = frame.adjusted(1, 1, -1, -1);
    painter.fillRect(inner, Qt::white);
    // Relies on the numeric order of DownloadState, so NeedToPrepare, Preparing and
    // PrepairingFailed draw only the empty frame.
    if (m_figures.state < Prepared)
        return;
    if (m_figures.fileSize == 0 && m_figures.state == Completed) {
        // Finished without a size ever told: nothing to place, all of it done.
        painter.fillRect(inner, kComplete);
        return;
    }
    if (m_figures.fileSize == 0) {
        painter.setPen(Qt::black);
        painter.drawText(frame, kTextFlags, QStringLiteral("..."));
        return;
    }
    if (m_figures.state == FileAllocating)
        PaintAllocation(painter, inner);
    else
        PaintSections(painter, inner);
}

void CSectionBar::PaintSections(QPainter& painter, const QRect& inner)
{
    const uint64_t width = uint64_t(rect().width());
    const uint64_t size = m_figures.fileSize;
    const size_t count = m_figures.sections.size();
    for (size_t i = 0; i < count; ++i) {
        const SectionSnapshot& section = m_figures.sections[i];
        // Offsets go through thousandths of the file, then pixels. With width 300 and size 2000,
        // offset 1000 gives 500 per mille and pixel 150. Offset 2500 gives 1250 per mille and
        // pixel 375, which is clamped to 300.
        const auto position = [&](uint64_t offset) {
            // Per mille of the file; a body longer than announced stops at the end.
            return std::min<uint64_t>(width * (offset * kPerMille / size) / kPerMille, width);
        };
        int left = int(position(section.m_nRangeStartInitial));
        int right = int(position(section.m_nRangeStart));
        if (right - left <= 0)
            continue;
        // The first band starts one pixel to the right and the last ends one pixel to the left, so
        // neither paints over the frame's side edges.
        if (i == 0)
            ++left;
        else if (i + 1 == count)
            --right;
        if (right > left)
            painter.fillRect(QRect(left, inner.top(), right - left, inner.height()), SectionColor(section));
    }
}

void CSectionBar::PaintAllocation(QPainter& painter, const QRect& inner)
{
    if (!m_figures.allocationShown)
        return;
    // The allocation covers the file plus the stub's kSize bytes, so both go into the denominator;
    // fileSize is never 0 here.
    const float percent =
        float(double(m_figures.allocated) / double(m_figures.fileSize + DownloadStub::kSize) * 100.0);
    // The share of the whole inner width: a width cut to whole hundreds first
    // would leave a 299-pixel bar two-thirds filled at 100 %.
    const int filled = std::clamp(int(double(inner.width()) * double(percent) / 100.0), 0, inner.width());
    painter.fillRect(QRect(inner.left(), inner.top(), filled, inner.height()), kAllocated);
    painter.drawText(rect(), kTextFlags, PrintfText("%.1f%%", double(percent)));
}
