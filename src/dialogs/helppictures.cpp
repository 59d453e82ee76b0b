#include "dialogs/helppictures.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <optional>

namespace {

const QColor kBackground(0xD4, 0xD4, 0xD4);
const QColor kInk(0x00, 0x00, 0x80);
const QColor kLeader(0xA0, 0x00, 0x00);
const QColor kLabelFace(0xFF, 0xFF, 0xE1);
constexpr qreal kStep = 6.0;    // grid of the label search
constexpr qreal kSpacing = 3.0; // free room kept around a label

QFont verdana(int pixels, bool bold = false) {
    QFont font(QStringLiteral("Verdana"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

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

struct Placed {
    QRectF box;
    QLineF leader; // from the label to the control
    QString text;
};

// The free place nearest to the target for a label of the given size: outside the window's
// image, clear of the other labels, its leader line crossing no label and (when possible)
// no other leader line.
std::optional<Placed> placeLabel(const QSizeF& size, const QPointF& target, const QRectF& canvas,
                                 const QRectF& image, const QList<Placed>& placed,
                                 bool avoidLeaders) {
    struct Candidate {
        QRectF box;
        qreal distance;
    };
    QList<Candidate> candidates;
    const QRectF keepOut = image.adjusted(-kSpacing, -kSpacing, kSpacing, kSpacing);
    for (qreal y = canvas.top() + 2; y + size.height() <= canvas.bottom() - 2; y += kStep) {
        for (qreal x = canvas.left() + 2; x + size.width() <= canvas.right() - 2; x += kStep) {
            const QRectF box(QPointF(x, y), size);
            if (box.intersects(keepOut))
                continue;
            candidates.append({box, QLineF(nearestPoint(box, target), target).length()});
        }
    }
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
    for (const Candidate& candidate : candidates) {
        const QRectF padded = candidate.box.adjusted(-kSpacing, -kSpacing, kSpacing, kSpacing);
        const QLineF leader(nearestPoint(candidate.box, target), target);
        const bool free = std::none_of(placed.begin(), placed.end(), [&](const Placed& other) {
            if (padded.intersects(other.box) || crosses(other.leader, padded) ||
                crosses(leader, other.box.adjusted(-1, -1, 1, 1)))
                return true;
            return avoidLeaders &&
                   leader.intersects(other.leader, nullptr) == QLineF::BoundedIntersection;
        });
        if (free)
            return Placed{candidate.box, leader, QString()};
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
    const QRectF image(
        QPointF((canvas.width() - shown.width()) / 2.0, (canvas.height() - shown.height()) / 2.0),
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

    const QFont labelFont = verdana(layout.labelFontPixels);
    const QFontMetricsF metrics(labelFont);
    QList<Placed> placed;
    QList<QPointF> targets;
    for (const Callout& callout : callouts) {
        const auto* control = window->findChild<QWidget*>(callout.control);
        if (!control)
            continue;
        const QRectF rect = controlRect(control);
        const QPointF target(rect.left() + rect.width() * callout.anchor.x(),
                             rect.top() + rect.height() * callout.anchor.y());
        const QSizeF textSize = metrics
                                    .boundingRect(QRectF(0, 0, layout.labelWidth, 1000),
                                                  Qt::TextWordWrap | Qt::AlignLeft, callout.text)
                                    .size();
        const QSizeF size = textSize + QSizeF(8, 4);
        std::optional<Placed> spot = placeLabel(size, target, canvas, image, placed, true);
        if (!spot)
            spot = placeLabel(size, target, canvas, image, placed, false);
        if (!spot)
            continue;
        spot->text = callout.text;
        placed.append(*spot);
        targets.append(target);
    }

    painter.setPen(QPen(kLeader, 1.2));
    for (const Placed& label : placed)
        painter.drawLine(label.leader);
    painter.setBrush(kLeader);
    for (const QPointF& target : targets)
        painter.drawEllipse(target, 2.5, 2.5);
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
