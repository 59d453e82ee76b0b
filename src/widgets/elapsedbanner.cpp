/*
 * Adds a running count of seconds to a caption label for as long as an object lives. The
 * constructor saves the label's alignment and margins, makes room and starts a clock and a timer;
 * the destructor puts the saved values back. The child label with the count is only hidden then,
 * and the next object on the same banner finds it by name.
 */
#include "widgets/elapsedbanner.h"

#include <QLabel>

ElapsedOnBanner::ElapsedOnBanner(QLabel* banner)
    : m_banner(banner), m_alignment(banner->alignment()), m_margins(banner->contentsMargins()) {
    banner->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    banner->setContentsMargins(0, 6, 0, 0);
    m_seconds = banner->findChild<QLabel*>(QLatin1String(kName));
    if (!m_seconds) {
        m_seconds = new QLabel(banner);
        m_seconds->setObjectName(QLatin1String(kName));
        QFont font = banner->font();
        font.setPixelSize(11);
        m_seconds->setFont(font);
        // The caption's colours: the label draws on the banner's face.
        m_seconds->setPalette(banner->palette());
        m_seconds->setGeometry(6, banner->height() - 22, banner->width() - 60, 18);
        m_seconds->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    m_clock.start();
    show();
    m_seconds->show();
    // Four ticks a second show a new second at most about 250 ms late under a running event loop;
    // 1999 ms still reads "1 s".
    m_tick.setInterval(250);
    connect(&m_tick, &QTimer::timeout, this, &ElapsedOnBanner::show);
    m_tick.start();
}

ElapsedOnBanner::~ElapsedOnBanner() {
    // Either label may have been deleted before this object; its QPointer is null then.
    if (m_seconds)
        m_seconds->hide();
    if (m_banner) {
        m_banner->setAlignment(m_alignment);
        m_banner->setContentsMargins(m_margins);
    }
}

void ElapsedOnBanner::show() {
    if (!m_seconds)
        return;
    const qint64 seconds = m_clock.elapsed() / 1000;
    const QString text = QStringLiteral("%1 s").arg(seconds);
    if (m_seconds->text() != text)
        m_seconds->setText(text);
}
