#pragma once

#include <QString>
#include <QStringList>

// The remailer's pool folders, emptied of files around every send.
namespace core {

// Every entry directly inside the folder (files and sub-folders alike, hidden ones too),
// as "<folder>/<name>". A folder that does not exist gives an empty list.
QStringList listFolder(const QString& folder);

// Deletes the files of the folder that match the mask when the action is exactly "Del".
// Sub-folders and their contents are never touched; a file that cannot be deleted is
// passed over. Returns "Invalid parameter!" (deleting nothing) when any argument is empty,
// otherwise an empty text. The mask "*.*" means every file, as users know it.
QString deleteFolderFiles(const QString& folder, const QString& mask, const QString& action);

} // namespace core
