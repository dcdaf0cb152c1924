// A parameter whose value is a path: the file a module loads (an impulse response, a reverb's
// algorithm file). Shown as a plain edit, a path edit with a select button, or a chooser of the
// current folder's files. In the chooser form it is automatable: the normalized value picks a file
// of the folder's sorted list, so a host can step through the folder.
//
// The folder's file list is a cache keyed by the file's full path: every change of the path, the
// base folder or the custom-path switch brings it up to date, and the reading operations (const)
// only read it.
//
// Threads: listing a folder takes time and allocates, so it never runs on the audio thread. The
// automation face (SetTargetNormalized, GetTargetNormalized: host audio) only records the position
// asked for and reads cached numbers; the next changing call from another thread (host main,
// editor, the owner's loader reading GetFullPath) takes the file at that position. Every other
// operation is for those threads; the list lock serialises them.
#pragma once

#include "core/YCriticalSection.h"
#include "core/YStringArray.h"
#include "parameters/YParameter.h"

#include <atomic>
#include <cstdint>

class YFileFilterList;

class YParameterFile : public YParameter
{
public:
    // The ways it is shown (registration's kind: 1 or 2; anything else a plain edit).
    enum Kind : uint8_t
    {
        kKindPathEdit = 1u << 0,
        kKindChooser = 1u << 1,
        // A plain edit shown as its parent's client control with a caption.
        kKindCaptioned = 1u << 2,
    };
    static constexpr int32_t kTypeFile = 6;
    // Handed to the chooser's file selector unchanged.
    static constexpr int32_t kSelectorOption = 8;

    YParameterFile();
    ~YParameterFile() override;

    // Registers the parameter (applied at once) with path = initialPath and the kind; the filter
    // (not owned, may be null: every file) lists the chooser's folder. Only the chooser is
    // automatable. Set-up thread.
    void Register(YParameterOwner* owner, const YString& id, const YString& displayName, const YString& helpText,
                  const YString& initialPath, int32_t kind, YFileFilterList* filter);

    int32_t GetType() const override { return kTypeFile; }
    bool IsChooser() const { return (m_KindBits & kKindChooser) != 0; }
    uint8_t GetKindBits() const { return m_KindBits; }
    void SetCaptioned(bool on);

    // ---- value (host main and editor threads) ----
    YString GetPath() const;
    void SetPath(const YString& path);
    const YString& GetBaseFolder() const { return m_BaseFolder; }
    void SetBaseFolder(const YString& folder);
    bool IsCustomPath() const { return m_CustomPath; }
    void SetCustomPath(bool on);
    // Takes a position the automation asked for, then the path made absolute: joined to the base
    // folder unless custom path is on.
    YString GetFullPath();
    void TakePendingSelection();
    // Brings the chooser's file list up to date (nothing for the other kinds).
    void RefreshFileList();
    // The list position of the current file (-1 until the first listing), and the list's size.
    int32_t GetCurrentIndex() const;
    int32_t GetFileCount() const;

    // Chooser: the file at (n - 1) x of the folder's n files; true when that changed the file.
    // Other kinds: false.
    bool SetNormalized(double x) override;
    // Chooser: the current file's position, 0 with fewer than two files; other kinds 0.
    double GetNormalized() const override;
    // Chooser: the name without extension of the file at x, "Undefined" for an empty folder;
    // other kinds: an empty text.
    YString NormalizedToText(double x) const override;
    // The path's file name without extension.
    YString GetValueText() const override;
    // Saves the path under the reference key (and key + "CustomPath" for a chooser with custom
    // path on), or loads them (missing: empty path, custom path off).
    void Store(const YStoreContext& context, bool force) override;

    // ---- automation (host audio; never lists, never allocates, never waits) ----
    void SetTargetNormalized(double x) override;
    double GetTargetNormalized() const override;

    int32_t m_ControlSize = 0;
    int32_t m_SelectorOption = kSelectorOption;

private:
    // Under the list lock.
    YString FullPathLocked() const;
    void RefreshLocked();
    void TakePendingLocked();
    int32_t IndexOf(double x, int32_t count) const;

    YString m_Path;
    YString m_BaseFolder;
    bool m_CustomPath = false;
    uint8_t m_KindBits = 0;
    YFileFilterList* m_Filter = nullptr;

    mutable YCriticalSection m_ListLock;
    YString m_ListedPath;
    YStringArray m_Files;
    int32_t m_CurrentIndex = -1;
    // A position the automation asked for, not taken yet (negative: none).
    std::atomic<double> m_Pending{-1.0};
    // The list's size and the current file's position as last listed, for the automation face.
    std::atomic<int32_t> m_Count{0};
    std::atomic<double> m_Normalized{0.0};
};
