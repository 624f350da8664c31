/*
 * Stores up to two data series and draws them, with axes, labels, grid and horizontal marks, into
 * any painter, either on screen through paintEvent or into an image through picture(), both going
 * through draw(). A ChartSeries holds its points in one of three forms: plain y values at x =
 * firstX, firstX + 1, ...; explicit x values once a point breaks that spacing; or a RateValues
 * series of counts, kept until addPoint turns it into plain values. draw() maps axis values to
 * pixels through UsableRange, so a missing or reversed axis never divides by zero. drawSeries uses
 * lowerBound to visit only the points in the x range, and reduces them to one vertical span per
 * pixel column when they outnumber the columns.
 */
#include "analysis/chart.h"

#include <QFontMetrics>
#include <QLineF>
#include <QPaintEvent>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace qv {

// --- ChartSeries

void ChartSeries::clear() {
    firstX_ = 1;
    xs_.clear();
    ys_.clear();
    rates_ = RateValues();
}

void ChartSeries::addPoint(double x, double y) {
    // Adding to a counts series first copies the counts into ys_ as doubles and drops rates_,
    // because count() and yAt() read rates_ whenever it holds anything.
    if (!rates_.empty()) { // points of their own from now on
        ys_.resize(rates_.size());
        for (size_t i = 0; i < ys_.size(); ++i)
            ys_[i] = rates_[i];
        rates_ = RateValues();
    }
    // The first point fixes firstX_, so a series built only from evenly spaced points never needs
    // xs_.
    if (ys_.empty()) {
        firstX_ = x;
    } else if (x < xAt(ys_.size() - 1)) {
        // An x below the last point's x is dropped, which keeps xs_ sorted for the binary search
        // in lowerBound; an equal x is kept.
        return;
    } else if (xs_.empty() && x != firstX_ + static_cast<double>(ys_.size())) {
        // The first gap in the spacing: from now on the x values are kept.
        xs_.resize(ys_.size());
        // With firstX_ = 1 and three points, the next expected x is 4; adding x = 6 first fills
        // xs_ with 1, 2, 3, then appends 6 below.
        for (size_t i = 0; i < ys_.size(); ++i)
            xs_[i] = firstX_ + static_cast<double>(i);
    }
    // xs_ grows with ys_ only once it has been filled, so its length always matches ys_.
    if (!xs_.empty()) xs_.push_back(x);
    ys_.push_back(y);
}

void ChartSeries::setValues(double firstX, std::vector<double> ys) {
    firstX_ = firstX;
    xs_.clear();
    ys_ = std::move(ys);
    rates_ = RateValues();
}

void ChartSeries::setValues(double firstX, RateValues ys) {
    firstX_ = firstX;
    xs_.clear();
    ys_.clear();
    rates_ = std::move(ys);
}

size_t ChartSeries::lowerBound(double x) const {
    if (xs_.empty()) {
        // With firstX_ = 1 and x = 2.3 the offset is ceil(1.3) = 2, the index of the point at x =
        // 3.
        const double offset = std::ceil(x - firstX_);
        // The negated test sends both negative offsets and NaN to index 0.
        if (!(offset > 0)) return 0;
        // Offsets past the end are clamped to count(), the past-the-end index.
        return offset >= static_cast<double>(count()) ? count() : static_cast<size_t>(offset);
    }
    return static_cast<size_t>(std::lower_bound(xs_.begin(), xs_.end(), x) - xs_.begin());
}

double ChartSeries::valueAt(double x) const {
    const size_t i = lowerBound(x);
    // Only an exact match of x counts; a value between two points gives 0.
    return i < count() && xAt(i) == x ? yAt(i) : 0;
}

// --- TxyGraph

namespace {

struct Range {
    double lo, hi;
};

// An axis range that can be divided by: a missing or reversed range becomes one unit long.
Range UsableRange(const ChartAxis& axis) {
    double lo = std::isfinite(axis.min) ? axis.min : 0;
    double hi = std::isfinite(axis.max) ? axis.max : lo + 1;
    // A range such as min 5, max 5 becomes 5 to 6.
    if (!(hi > lo)) hi = lo + 1;
    return {lo, hi};
}

// The label step: the axis's own step, or a multiple of it (1, 2, 5 x 10^k) when that would put
// labels closer than `spacing` pixels along `length` pixels.
double LabelStep(const ChartAxis& axis, Range r, int length, int spacing) {
    const double span = r.hi - r.lo;
    double step = axis.stepSize > 0 && std::isfinite(axis.stepSize) ? axis.stepSize : span;
    // The value distance that `spacing` pixels cover: a span of 100 drawn over 200 pixels with
    // 20-pixel spacing needs 10 per label.
    const double needed = span * spacing / std::max(1, length);
    if (step < needed) {
        const double factor = needed / step;
        // With step 1 and needed 3, factor is 3, decade is 1 and the loop settles on 5, making the
        // step 5; a factor of 10 gives decade 10 and multiplier 1.
        const double decade = std::pow(10.0, std::floor(std::log10(factor)));
        double nice = decade;
        for (double m : {1.0, 2.0, 5.0, 10.0}) {
            nice = m * decade;
            if (nice >= factor) break;
        }
        step *= nice;
    }
    return step;
}

QString Label(double value) {
    if (std::fabs(value) < 0.5) value = 0; // no "-0"
    // Labels carry no decimals, so each label is the value rounded to a whole number.
    return QString::number(value, 'f', 0);
}

template <typename F> void ForEachLabel(Range r, double step, F f) {
    // The small tolerance keeps a lower bound that is a multiple of the step, apart from rounding
    // error, from losing its own label.
    double first = std::ceil(r.lo / step - 1e-9) * step;
    const int maxLabels = 10000;
    // The cap bounds the loop when the step is tiny against the range.
    for (int k = 0; k < maxLabels; ++k) {
        const double v = first + k * step;
        if (v > r.hi + step * 1e-9) break;
        f(v);
    }
}

// Keeps far-off values from overflowing the painter's coordinates.
double ClampPixel(double p) {
    return std::clamp(p, -1e6, 1e6);
}

} // namespace

TxyGraph::TxyGraph(QWidget* parent) : QWidget(parent) {
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(false);
    // series_[1] is series 2, drawn red, and series_[0] is series 1, drawn yellow.
    series_[1].lineColor = series_[1].pointColor = Qt::red;
    series_[0].lineColor = series_[0].pointColor = Qt::yellow;
}

ChartSeries& TxyGraph::series(int k) {
    // Any k other than 2 selects series 1.
    return series_[k == 2 ? 1 : 0];
}
const ChartSeries& TxyGraph::series(int k) const {
    return series_[k == 2 ? 1 : 0];
}

void TxyGraph::setPlotting(bool on) {
    plotting_ = on;
    // Turning plotting off requests no repaint, and mark changes only request one while plotting
    // is on.
    if (on) update();
}

void TxyGraph::removeAllMarks() {
    marks_.clear();
    if (plotting_) update();
}

void TxyGraph::addHorizontalMark(int id, double y, const QColor& colour, const QString& label) {
    marks_.push_back({id, y, colour, label});
    if (plotting_) update();
}

QRect TxyGraph::plotAreaFor(const QRect& area) const {
    // Width and height are at least 1, so the scales in draw, drawSeries and xValueAtPixel never
    // divide by zero.
    return QRect(area.left() + marginLeft, area.top() + marginTop,
                 std::max(1, area.width() - marginLeft - marginRight),
                 std::max(1, area.height() - marginTop - marginBottom));
}

double TxyGraph::xValueAtPixel(int x) const {
    const QRect plot = plotArea();
    const Range r = UsableRange(XAxis);
    // The inverse of the x mapping in draw, against the widget's own rectangle rather than a
    // printing area.
    return r.lo + (x - plot.left()) * (r.hi - r.lo) / plot.width();
}

void TxyGraph::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    draw(painter, rect());
}

QImage TxyGraph::picture(QSize size) const {
    if (size.isEmpty()) size = this->size();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    draw(painter, image.rect());
    return image;
}

void TxyGraph::draw(QPainter& painter, const QRect& area) const {
    painter.save();
    painter.fillRect(area, palette().color(QPalette::Button));
    painter.setFont(font());
    const QFontMetrics fm(font(), painter.device());
    const QRect plot = plotAreaFor(area);
    const Range xr = UsableRange(XAxis);
    const Range yr = UsableRange(YAxis);
    auto mapY = [&](double y) {
        // plot.bottom() is one row above the rectangle's lower edge, so y = lo maps to that edge
        // and y = hi to plot.top().
        return ClampPixel(plot.bottom() + 1 - (y - yr.lo) * plot.height() / (yr.hi - yr.lo));
    };
    auto mapX = [&](double x) {
        return ClampPixel(plot.left() + (x - xr.lo) * plot.width() / (xr.hi - xr.lo));
    };

    // Title.
    painter.setPen(Qt::black);
    if (!Appearance.graphTitle.trimmed().isEmpty()) {
        const QString title = fm.elidedText(Appearance.graphTitle, Qt::ElideMiddle, area.width());
        painter.drawText(QRect(area.left(), area.top() + titleOffset - fm.height() / 2 + 4,
                               area.width(), fm.height()),
                         Qt::AlignHCenter | Qt::AlignVCenter, title);
    }

    // Value axis: labels, ticks, grid and title.
    const double yStep = LabelStep(YAxis, yr, plot.height(), fm.height() + 4);
    ForEachLabel(yr, yStep, [&](double v) {
        // Rounding to whole pixels keeps grid lines and ticks on exact rows.
        const int y = static_cast<int>(std::lround(mapY(v)));
        if (Appearance.showGridLines) {
            painter.setPen(QPen(Appearance.gridColor, 0, Appearance.gridStyle));
            painter.drawLine(plot.left(), y, plot.right(), y);
        }
        painter.setPen(Qt::black);
        if (Appearance.showTicks) painter.drawLine(plot.left() - 4, y, plot.left(), y);
        painter.drawText(QRect(area.left(), y - fm.height() / 2,
                               plot.left() - area.left() - 4 - yLabelOffset, fm.height()),
                         Qt::AlignRight | Qt::AlignVCenter, Label(v));
    });
    if (!YAxis.title.isEmpty()) {
        painter.save();
        painter.translate(area.left() + yTitleOffset - fm.height() / 2, plot.center().y());
        painter.rotate(-90);
        painter.drawText(
            QRect(-plot.height() / 2 - 40, -fm.height(), plot.height() + 80, fm.height() * 2),
            Qt::AlignCenter, YAxis.title);
        painter.restore();
    }

    // Frame axis.
    const int xSpacing =
        std::max(fm.horizontalAdvance(Label(xr.hi)), fm.horizontalAdvance(Label(xr.lo))) + 10;
    // Label spacing comes from the wider of the two end labels plus 10 pixels, so neighbouring
    // labels cannot touch.
    const double xStep = LabelStep(XAxis, xr, plot.width(), xSpacing);
    ForEachLabel(xr, xStep, [&](double v) {
        const int x = static_cast<int>(std::lround(mapX(v)));
        if (Appearance.showGridLines) {
            painter.setPen(QPen(Appearance.gridColor, 0, Appearance.gridStyle));
            painter.drawLine(x, plot.top(), x, plot.bottom());
        }
        painter.setPen(Qt::black);
        if (Appearance.showTicks) painter.drawLine(x, plot.bottom(), x, plot.bottom() + 4);
        // Centred under its tick, but kept inside the chart: the last label of a long file
        // would otherwise lose its final digits at the edge.
        const QString text = Label(v);
        const int width = fm.horizontalAdvance(text);
        // With area.right() = 399, width 30 and x = 395, the left edge is min(380, 370) = 370, so
        // the label ends at the chart's last column.
        const int left = std::max(area.left(), std::min(x - width / 2, area.right() + 1 - width));
        painter.drawText(QRect(left, plot.bottom() + 4, width, fm.height()),
                         Qt::AlignLeft | Qt::AlignTop, text);
    });
    if (!XAxis.title.isEmpty())
        painter.drawText(
            QRect(plot.left(), plot.bottom() + 6 + fm.height(), plot.width(), fm.height() + 4),
            Qt::AlignHCenter | Qt::AlignTop, XAxis.title);

    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(plot.adjusted(0, 0, 0, 0));

    // Marks beneath the series, then the series.
    painter.setClipRect(plot.adjusted(1, 1, 0, 0));
    // The clip set just above leaves out the frame's top and left lines, so marks and series do
    // not draw over them.
    if (Appearance.showMarks) {
        for (const ChartMark& m : marks_) {
            // A line at the very top or bottom of the axis would lie under the frame: it is
            // drawn on the first row inside instead.
            const double y =
                std::clamp(std::round(mapY(m.y)), double(plot.top() + 1), double(plot.bottom()));
            painter.setPen(QPen(m.colour, 0));
            painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right() + 1, y));
            if (!m.label.isEmpty())
                painter.drawText(QPointF(plot.right() - fm.horizontalAdvance(m.label) - 4, y - 2),
                                 m.label);
        }
    }
    // Series 1 goes over series 2, so that a smooth line stays visible over dense points.
    drawSeries(painter, plot, series_[1]);
    // Drawing series_[0] last puts series 1 on top.
    drawSeries(painter, plot, series_[0]);
    painter.restore();
}

void TxyGraph::drawSeries(QPainter& painter, const QRect& plot, const ChartSeries& s) const {
    // An empty series, or one with both line and points off, draws nothing.
    if (s.count() == 0 || (!s.showLine && !s.showPoints)) return;
    const Range xr = UsableRange(XAxis);
    const Range yr = UsableRange(YAxis);
    const double xScale = plot.width() / (xr.hi - xr.lo);
    const double yScale = plot.height() / (yr.hi - yr.lo);
    auto px = [&](size_t i) { return ClampPixel(plot.left() + (s.xAt(i) - xr.lo) * xScale); };
    auto py = [&](size_t i) { return ClampPixel(plot.bottom() + 1 - (s.yAt(i) - yr.lo) * yScale); };

    // The points in view plus one on each side, so that lines leave the plot where they should.
    size_t begin = s.lowerBound(xr.lo);
    if (begin > 0) --begin;
    // lowerBound(xr.hi) is the first point at or past the right edge; adding 2 keeps that point
    // and the one after it, when they exist.
    const size_t end = std::min(s.count(), s.lowerBound(xr.hi) + 2);
    if (begin >= end) return;
    const QPen linePen(s.lineColor, 1, s.lineStyle);
    const double radius = s.pointSize / 2.0;

    // When points do not outnumber pixel columns, each point is drawn on its own with
    // antialiasing.
    if (end - begin <= static_cast<size_t>(plot.width())) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        if (s.showLine && end - begin > 1) {
            QPolygonF line;
            line.reserve(static_cast<qsizetype>(end - begin));
            for (size_t i = begin; i < end; ++i)
                line.append(QPointF(px(i), py(i)));
            painter.setPen(linePen);
            painter.drawPolyline(line);
        }
        if (s.showPoints) {
            painter.setPen(QPen(s.pointColor, 1));
            painter.setBrush(s.fillPoints ? QBrush(s.pointColor) : QBrush(Qt::NoBrush));
            for (size_t i = begin; i < end; ++i) {
                const QRectF box(px(i) - radius, py(i) - radius, s.pointSize, s.pointSize);
                if (s.pointShape == PointShape::Circle)
                    painter.drawEllipse(box);
                else
                    painter.drawRect(box);
            }
        }
        if (Appearance.showValues) {
            painter.setPen(Qt::black);
            const QFontMetrics fm(font(), painter.device());
            for (size_t i = begin; i < end; ++i) {
                const QString text = Label(s.yAt(i));
                painter.drawText(
                    QPointF(px(i) - fm.horizontalAdvance(text) / 2.0, py(i) - radius - 3), text);
            }
        }
        // The painter is shared with the next series and restored only at the end of draw, so the
        // hint and brush are reset here.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setBrush(Qt::NoBrush);
        return;
    }

    // More points than pixel columns: one column at a time, drawn as the span between its lowest
    // and highest point, joined to its neighbours where the line enters and leaves it.
    QPolygonF line;
    std::vector<QLineF> spans;
    line.reserve(4 * plot.width() + 8);
    spans.reserve(static_cast<size_t>(plot.width()) + 4);
    size_t i = begin;
    while (i < end) {
        // Points come in ascending x, so the points of one pixel column are consecutive and are
        // gathered in a single pass.
        const double column = std::floor(px(i));
        const double first = py(i);
        double low = first, high = first, last = first;
        for (++i; i < end && std::floor(px(i)) == column; ++i) {
            last = py(i);
            low = std::min(low, last);
            high = std::max(high, last);
        }
        const double x = column + 0.5;
        // The column's polyline enters at its first value, runs through its low and high, and
        // leaves at its last, so joins to neighbouring columns follow the data.
        line.append(QPointF(x, first));
        if (low != high) {
            line.append(QPointF(x, low));
            line.append(QPointF(x, high));
        }
        line.append(QPointF(x, last));
        // The extra 0.01 gives even a single-value column a line of nonzero length for the wide
        // capped pen to draw.
        spans.emplace_back(x, low, x, high + 0.01);
    }
    if (s.showLine) {
        painter.setPen(linePen);
        painter.drawPolyline(line);
    }
    if (s.showPoints) {
        // A pen pointSize wide with round or square caps turns each column span into a stretched
        // point of the series' shape.
        QPen capsule(s.pointColor, s.pointSize, Qt::SolidLine,
                     s.pointShape == PointShape::Circle ? Qt::RoundCap : Qt::SquareCap);
        painter.setPen(capsule);
        painter.drawLines(spans.data(), static_cast<int>(spans.size()));
    }
}

} // namespace qv
