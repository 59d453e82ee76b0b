#include "dialogs/helppictures.h"

#include "widgets/designfonts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

const QColor kBackground(0xD4, 0xD4, 0xD4);
const QColor kInk(0x00, 0x00, 0x80);
const QColor kLeader(0xA0, 0x00, 0x00);
const QColor kLabelFace(0xFF, 0xFF, 0xE1);
constexpr qreal kStep = 6.0;    // grid of the label search
constexpr qreal kSpacing = 3.0; // free room kept around a label

QPointF nearestPoint(const QRectF& rect, const QPointF& point) {
    return {std::clamp(point.x(), rect.left(), rect.right()),
            std::clamp(point.y(), rect.top(), rect.bottom())};
}

bool crosses(const QLineF& line, const QRectF& rect) {
    if (rect.contains(line.p1()) || rect.contains(line.p2()))
        return true;
    const QLineF edges[] = {{rect.topLeft(), rect.topRight()},
                            {rect.topRight(), rect.bottomRight()},
                            {rect.bottomRight(), rect.bottomLeft()},
                            {rect.bottomLeft(), rect.topLeft()}};
    return std::any_of(std::begin(edges), std::end(edges), [&line](const QLineF& edge) {
        return line.intersects(edge, nullptr) == QLineF::BoundedIntersection;
    });
}

// The length of the part of the line that lies over the rectangle (Liang-Barsky clipping).
qreal lengthInside(const QLineF& line, const QRectF& rect) {
    const qreal dx = line.dx();
    const qreal dy = line.dy();
    qreal enter = 0.0;
    qreal leave = 1.0;
    const qreal p[] = {-dx, dx, -dy, dy};
    const qreal q[] = {line.x1() - rect.left(), rect.right() - line.x1(), line.y1() - rect.top(),
                       rect.bottom() - line.y1()};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return 0.0;
            continue;
        }
        const qreal t = q[i] / p[i];
        if (p[i] < 0.0)
            enter = std::max(enter, t);
        else
            leave = std::min(leave, t);
    }
    return leave > enter ? (leave - enter) * line.length() : 0.0;
}

struct Placed {
    QRectF box;
    QList<QLineF> leaders; // from the label to each control
    QString text;
};

// The free place for a label of the given size that reads best: outside the window's image,
// clear of the other labels, its leader lines crossing no label and (when possible) no other
// leader line. Labels right above or below their controls read best, so sideways distance
// costs more than height, and a leader over the window's image costs most.
std::optional<Placed> placeLabel(const QSizeF& size, const QList<QPointF>& targets,
                                 const QRectF& canvas, const QRectF& image,
                                 const QList<Placed>& placed, bool avoidLeaders) {
    struct Candidate {
        QRectF box;
        qreal cost;
    };
    auto leadersFrom = [&targets](const QRectF& box) {
        QList<QLineF> leaders;
        for (const QPointF& target : targets)
            leaders.append(QLineF(nearestPoint(box, target), target));
        return leaders;
    };
    QList<Candidate> candidates;
    const QRectF keepOut = image.adjusted(-kSpacing, -kSpacing, kSpacing, kSpacing);
    for (qreal y = canvas.top() + 2; y + size.height() <= canvas.bottom() - 2; y += kStep) {
        for (qreal x = canvas.left() + 2; x + size.width() <= canvas.right() - 2; x += kStep) {
            const QRectF box(QPointF(x, y), size);
            if (box.intersects(keepOut))
                continue;
            qreal cost = 0.0;
            for (const QLineF& leader : leadersFrom(box))
                cost += std::abs(leader.dx()) + 0.35 * std::abs(leader.dy()) +
                        3.0 * lengthInside(leader, image);
            candidates.append({box, cost});
        }
    }
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate& a, const Candidate& b) { return a.cost < b.cost; });
    for (const Candidate& candidate : candidates) {
        const QRectF padded = candidate.box.adjusted(-kSpacing, -kSpacing, kSpacing, kSpacing);
        const QList<QLineF> leaders = leadersFrom(candidate.box);
        const bool free = std::none_of(placed.begin(), placed.end(), [&](const Placed& other) {
            if (padded.intersects(other.box))
                return true;
            for (const QLineF& theirs : other.leaders) {
                if (crosses(theirs, padded))
                    return true;
            }
            for (const QLineF& mine : leaders) {
                if (crosses(mine, other.box.adjusted(-1, -1, 1, 1)))
                    return true;
                for (const QLineF& theirs : other.leaders) {
                    if (avoidLeaders &&
                        mine.intersects(theirs, nullptr) == QLineF::BoundedIntersection)
                        return true;
                }
            }
            return false;
        });
        if (free)
            return Placed{candidate.box, leaders, QString()};
    }
    return std::nullopt;
}

} // namespace

QPixmap annotatedWindowPicture(QWidget* window, const QString& messageAreaName,
                               const QString& cover, const QList<Callout>& callouts,
                               const HelpPictureLayout& layout) {
    QPixmap picture(layout.size);
    picture.fill(kBackground);
    if (!window)
        return picture;
    const QPixmap shot = window->grab();
    const QSizeF shown = shot.deviceIndependentSize() * layout.scale;
    const QRectF canvas(QPointF(0, 0), QSizeF(layout.size));
    // Most controls are on the top bar, so the free room is shared 3 : 2 above and below.
    const QRectF image(
        QPointF((canvas.width() - shown.width()) / 2.0, (canvas.height() - shown.height()) * 0.6),
        shown);
    auto inPicture = [&](const QPointF& inWindow) {
        return image.topLeft() + inWindow * layout.scale;
    };
    auto controlRect = [&](const QWidget* control) {
        return QRectF(inPicture(QPointF(control->mapTo(window, QPoint(0, 0)))),
                      QSizeF(control->size()) * layout.scale);
    };

    QPainter painter(&picture);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                           QPainter::TextAntialiasing);
    painter.drawPixmap(image, shot, QRectF(QPointF(0, 0), QSizeF(shot.size())));
    painter.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.0));
    painter.drawRect(image);

    // The message area shows the cover text, never the message being written.
    if (auto* area = window->findChild<QWidget*>(messageAreaName)) {
        const QRectF rect = controlRect(area).adjusted(1, 1, -1, -1);
        painter.fillRect(rect, area->palette().color(QPalette::Base));
        painter.setPen(kInk);
        painter.setFont(verdana(layout.labelFontPixels + 1));
        painter.drawText(rect.adjusted(10, 8, -10, -8), Qt::TextWordWrap | Qt::AlignLeft, cover);
    }

    // Each label with its size and the points its leaders end at.
    struct Wanted {
        QString text;
        QSizeF size;
        QList<QPointF> targets;
        qreal x; // where along the window it points, for the orders tried below
    };
    const QFont labelFont = verdana(layout.labelFontPixels);
    const QFontMetricsF metrics(labelFont);
    QList<Wanted> wanted;
    for (const Callout& callout : callouts) {
        Wanted label{callout.text, QSizeF(), {}, 0.0};
        for (const QString& name : callout.controls) {
            if (const auto* control = window->findChild<QWidget*>(name)) {
                const QRectF rect = controlRect(control);
                label.targets.append(QPointF(rect.left() + rect.width() * callout.anchor.x(),
                                             rect.top() + rect.height() * callout.anchor.y()));
                label.x += label.targets.last().x() / callout.controls.size();
            }
        }
        if (label.targets.isEmpty())
            continue;
        const QRectF text = metrics.boundingRect(QRectF(0, 0, layout.labelWidth, 1000),
                                                 Qt::TextWordWrap | Qt::AlignLeft, callout.text);
        // A little slack so that drawing wraps the text exactly as it was measured.
        label.size = QSizeF(std::ceil(text.width()) + 12, std::ceil(text.height()) + 4);
        wanted.append(label);
    }

    // Labels are placed one by one, so the order matters: a few orders are tried and the
    // layout that places every label with the fewest crossing leaders and the shortest
    // leaders wins.
    QList<QList<qsizetype>> orders(4);
    for (qsizetype i = 0; i < wanted.size(); ++i)
        orders[0].append(i);
    orders[1] = orders[0];
    std::reverse(orders[1].begin(), orders[1].end());
    orders[2] = orders[0];
    std::stable_sort(orders[2].begin(), orders[2].end(),
                     [&](qsizetype a, qsizetype b) { return wanted[a].x > wanted[b].x; });
    orders[3] = orders[2];
    std::reverse(orders[3].begin(), orders[3].end());
    QList<Placed> placed;
    qreal bestScore = std::numeric_limits<qreal>::max();
    for (const QList<qsizetype>& order : orders) {
        QList<Placed> layoutTried;
        qreal score = 0.0;
        for (qsizetype index : order) {
            const Wanted& label = wanted[index];
            std::optional<Placed> spot =
                placeLabel(label.size, label.targets, canvas, image, layoutTried, true);
            if (!spot) {
                spot = placeLabel(label.size, label.targets, canvas, image, layoutTried, false);
                score += 1000.0;
            }
            if (!spot) {
                score += 1000000.0;
                continue;
            }
            spot->text = label.text;
            for (const QLineF& leader : spot->leaders)
                score += leader.length() + 3.0 * lengthInside(leader, image);
            layoutTried.append(*spot);
        }
        if (score < bestScore) {
            bestScore = score;
            placed = layoutTried;
        }
    }

    painter.setPen(QPen(kLeader, 1.2));
    for (const Placed& label : placed)
        painter.drawLines(label.leaders);
    painter.setBrush(kLeader);
    for (const Placed& label : placed) {
        for (const QLineF& leader : label.leaders)
            painter.drawEllipse(leader.p2(), 2.5, 2.5);
    }
    painter.setFont(labelFont);
    for (const Placed& label : placed) {
        painter.setPen(QPen(kInk, 1.0));
        painter.setBrush(kLabelFace);
        painter.drawRoundedRect(label.box, 3, 3);
        painter.drawText(label.box.adjusted(4, 2, -4, -2), Qt::TextWordWrap | Qt::AlignLeft,
                         label.text);
    }
    return picture;
}
