// The flows' desktop helper: another program on the same X display.
//   quillora_e2e_desk copy-picture WIDTH HEIGHT
//       holds a generated picture on the clipboard (as an image, no file) until it is stopped,
//       as a screenshot tool or an image editor does after "Copy".
//   quillora_e2e_desk drag-source X Y FILE...
//       shows a 96 x 96 square at (X, Y); a press there starts dragging the files (their local
//       file addresses, text/uri-list), as a file manager does. Prints what the drop target did,
//       and stays to answer the target's reading of the files until it is stopped.
// Each prints "ready" once the display has what it offers.

#include <QClipboard>
#include <QDrag>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QRasterWindow>
#include <QUrl>

#include <cstdio>

namespace {

void say(const char *line)
{
    std::fprintf(stdout, "%s\n", line);
    std::fflush(stdout);
}

QImage generatedPicture(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(QColor(0x2f, 0x6f, 0xd8));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0xf2, 0xb1, 0x34));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(width * 0.2, height * 0.2, width * 0.4, height * 0.5));
    painter.setBrush(QColor(0xe8, 0x4a, 0x5f));
    painter.drawRect(QRectF(width * 0.55, height * 0.45, width * 0.3, height * 0.35));
    return picture;
}

class DragSource final : public QRasterWindow {
public:
    explicit DragSource(QList<QUrl> files) : m_files(std::move(files)) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(QPoint(), size()), QColor(0x3a, 0x9a, 0x5b));
    }
    void exposeEvent(QExposeEvent *event) override
    {
        QRasterWindow::exposeEvent(event);
        if (isExposed() && !m_announced) {
            m_announced = true;
            say("ready");
        }
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton || m_dragging)
            return;
        m_dragging = true;
        auto *data = new QMimeData;
        data->setUrls(m_files);
        auto *drag = new QDrag(this);
        drag->setMimeData(data);
        const Qt::DropAction action = drag->exec(Qt::CopyAction);
        // The target reads the files from this program after the drop: it stays until the
        // flow ends.
        say(action == Qt::CopyAction ? "dropped copy" : "dropped nothing");
    }

private:
    QList<QUrl> m_files;
    bool m_announced = false;
    bool m_dragging = false;
};

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args.at(1) == u"copy-picture") {
        app.clipboard()->setImage(generatedPicture(args.at(2).toInt(), args.at(3).toInt()));
        say("ready");
        return app.exec();
    }
    if (args.size() >= 5 && args.at(1) == u"drag-source") {
        QList<QUrl> files;
        for (qsizetype i = 4; i < args.size(); ++i)
            files.append(QUrl::fromLocalFile(QFileInfo(args.at(i)).absoluteFilePath()));
        DragSource source(files);
        source.setFlags(Qt::FramelessWindowHint);
        source.setGeometry(args.at(2).toInt(), args.at(3).toInt(), 96, 96);
        source.show();
        return app.exec();
    }
    std::fprintf(stderr, "usage: quillora_e2e_desk copy-picture WIDTH HEIGHT\n"
                         "       quillora_e2e_desk drag-source X Y FILE...\n");
    return 2;
}
