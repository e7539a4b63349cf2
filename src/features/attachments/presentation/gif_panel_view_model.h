#pragma once
// The rules of the GIF panel (GifPanel.qml lays them out): which body shows (the failure
// notice, the grid, the spinner or the empty text), the wording of each failure and whether it
// offers a retry, the provider's credit, the grid's rows, the next page near the end of the
// grid, and the one pick.
//
// A panel is made for every opening of the picker and works on the store, which outlives it:
// it shows the store's current query and results and, after its first frame (`start`), opens
// the store, which loads only when it has nothing ready or loading.

#include "features/attachments/domain/gif_item.h"
#include "features/attachments/presentation/gif_rows_model.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

namespace quillora {

class GifStore;
enum class GifFailure;

class GifPanelViewModel : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("features/attachments/data/gif_store.h")
    Q_PROPERTY(quillora::GifStore *store READ store WRITE setStore NOTIFY storeChanged)
    // "failure", "grid", "loading" or "empty".
    Q_PROPERTY(QString body READ body NOTIFY changed)
    Q_PROPERTY(QString failureText READ failureText NOTIFY changed)
    Q_PROPERTY(bool canRetry READ canRetry NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    // The first GIF's attribution label; the credit shows only when it is not empty.
    Q_PROPERTY(QString creditLabel READ creditLabel NOTIFY changed)
    Q_PROPERTY(QString query READ query NOTIFY changed)
    Q_PROPERTY(quillora::GifRowsModel *rows READ rows CONSTANT)
    Q_PROPERTY(double gridWidth READ gridWidth WRITE setGridWidth NOTIFY gridWidthChanged)
    Q_PROPERTY(bool picked READ picked NOTIFY pickedChanged)

public:
    // Left between the scroll offset and the end of the grid when the next page is asked for.
    static constexpr double kLoadMoreDistance = 320;

    explicit GifPanelViewModel(QObject *parent = nullptr);
    ~GifPanelViewModel() override;

    GifStore *store() const;
    void setStore(GifStore *store);

    QString body() const;
    QString failureText() const;
    bool canRetry() const;
    QString emptyText() const;
    QString creditLabel() const;
    QString query() const;
    GifRowsModel *rows() { return &m_rows; }
    double gridWidth() const { return m_rows.width(); }
    void setGridWidth(double width);
    bool picked() const { return m_picked; }

    // What a failure says, and whether its notice offers "Попробовать снова".
    static QString failureText(GifFailure failure);
    static bool isRetryable(GifFailure failure);

    // After the panel's first frame.
    Q_INVOKABLE void start();
    // Every edit of the search field, "" when cleared.
    Q_INVOKABLE void search(const QString &text);
    Q_INVOKABLE void retry();
    // The grid scrolled: asks for the next page when 320 px or less are left below the view.
    // A grid that cannot scroll asks for nothing.
    Q_INVOKABLE void scrolled(double contentY, double contentHeight, double viewHeight);
    // The GIF at `index` among the shown ones was tapped; only the first tap counts. False for
    // a tap that did not pick.
    Q_INVOKABLE bool pick(int index);

    // The GIF of a pick as it travels through the overlay's answer, and back.
    static QString encodePick(const GifItem &item);
    static std::optional<GifItem> decodePick(const QVariant &value);

signals:
    void storeChanged();
    void changed();
    void gridWidthChanged();
    void pickedChanged();
    // The picked GIF, encoded by encodePick.
    void pickedGif(const QString &gif);

private:
    void storeChangedItems();

    QPointer<GifStore> m_store;
    QMetaObject::Connection m_connection;
    GifRowsModel m_rows;
    QList<GifItem> m_items;
    bool m_picked = false;
};

} // namespace quillora
