#pragma once
// A temporary folder that is removed with its contents when the test ends.

#include <QDir>
#include <QString>
#include <QTemporaryDir>

namespace quillora::test {

class TempDir {
public:
    TempDir() { m_dir.setAutoRemove(true); }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    bool isValid() const { return m_dir.isValid(); }

private:
    QTemporaryDir m_dir;
};

} // namespace quillora::test
