#include "runtime/YDataFolders.h"

#include "core/YException.h"
#include "io/YFile.h"

YString YDataFolders::GetDataPath_Global(const YString& name)
{
    const YString path = YFile::MakeAbsolutePath(YFile::JoinPath(GetSystemFolderPath(kSystemFolderGlobalData), name));
    YCatchConvention("YModule::GetDataPath_Global", [&] { YFile::CreatePath(path); });
    return path;
}

YString YDataFolders::GetDataPath_User(const YString& name, bool fallBack)
{
    const YString path = YFile::MakeAbsolutePath(YFile::JoinPath(GetSystemFolderPath(kSystemFolderUserData), name));
    if (YFile::Exists(path)) return path;
    if (fallBack) return GetDataPath_Global(name);
    YCatchConvention("YModule::GetDataPath_User", [&] { YFile::CreatePath(path); });
    return path;
}

YString YDataFolders::GetDataPath_File_User(const YString& dataFolderName, const YString& fileName, bool copy)
{
    const YString folder = GetDataPath_User(dataFolderName, false);
    const YString result = YFile::JoinPath(folder, fileName);
    if (copy && !YFile::Exists(result))
        YCatchConvention("YModule::GetDataPath_File_User",
                         [&] { YFile::CopyPath(GetDataPath_File_Global(dataFolderName, fileName), result); });
    return result;
}

YString YDataFolders::GetDataPath_File_Global(const YString& dataFolderName, const YString& fileName)
{
    return YFile::JoinPath(GetDataPath_Global(dataFolderName), fileName);
}
