#include "midi/YArpBank.h"

#include "core/YString.h"
#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"

#include <cstring>

namespace
{
void SetRow(uint8_t* matrix, int32_t rows, int32_t row)
{
    std::memset(matrix, 0, size_t(rows) * YArpBank::kColumns);
    std::memset(matrix + row * YArpBank::kColumns, 1, YArpBank::kColumns);
}

// Whether exactly the cells of one row are set (cells compared as set or clear).
bool IsOnlyRow(const uint8_t* matrix, int32_t rows, int32_t row)
{
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < YArpBank::kColumns; ++c)
            if ((matrix[r * YArpBank::kColumns + c] != 0) != (r == row)) return false;
    return true;
}

struct MatrixEntry
{
    const char* m_Name;
    int32_t m_Rows;
    int32_t m_DefaultRow;
};
}  // namespace

void YArpBank::SetDefaults()
{
    SetRow(m_Matrix, kNoteRows, kDefaultNoteRow);
    SetRow(m_OctaveMatrix, kOctaveRows, kDefaultOctaveRow);
    SetRow(m_VelocityMatrix, kLevelRows, 0);
    SetRow(m_LengthMatrix, kLevelRows, 0);
    SetRow(m_ProbabilityMatrix, kLevelRows, 0);
}

int32_t YArpBank::LevelOf(const uint8_t* matrix, int32_t column)
{
    for (int32_t r = 0; r < kLevelRows; ++r)
        if (matrix[r * kColumns + column] != 0) return kLevelRows - r;
    return 0;
}

bool YArpBank::IsDefaultMatrix(const uint8_t* matrix) { return IsOnlyRow(matrix, kNoteRows, kDefaultNoteRow); }

bool YArpBank::IsDefaultOctaveMatrix(const uint8_t* matrix)
{
    return IsOnlyRow(matrix, kOctaveRows, kDefaultOctaveRow);
}

bool YArpBank::IsDefaultLevelMatrix(const uint8_t* matrix) { return IsOnlyRow(matrix, kLevelRows, 0); }

void YArpBank::Store(YArpBank& bank, const YStoreContext& context)
{
    YDataTreeNode& node = *context.m_Node;
    const MatrixEntry entries[5] = {{"Matrix", kNoteRows, kDefaultNoteRow},
                                    {"OctaveMatrix", kOctaveRows, kDefaultOctaveRow},
                                    {"VelocityMatrix", kLevelRows, 0},
                                    {"LengthMatrix", kLevelRows, 0},
                                    {"ProbabilityMatrix", kLevelRows, 0}};
    uint8_t* const matrices[5] = {bank.m_Matrix, bank.m_OctaveMatrix, bank.m_VelocityMatrix, bank.m_LengthMatrix,
                                  bank.m_ProbabilityMatrix};
    for (int32_t m = 0; m < 5; ++m)
    {
        const MatrixEntry& e = entries[m];
        uint8_t* matrix = matrices[m];
        const int32_t size = e.m_Rows * kColumns;
        const YString name = YString::FromCString(e.m_Name);
        if (context.IsStoring())
        {
            if (IsOnlyRow(matrix, e.m_Rows, e.m_DefaultRow)) continue;
            if (matrix == bank.m_OctaveMatrix)
            {
                // A step without an octave plays octave 0: the matrix says so, and the editor
                // shows it afterwards.
                for (int32_t c = 0; c < kColumns; ++c)
                {
                    bool any = false;
                    for (int32_t r = 0; r < kOctaveRows; ++r) any = any || matrix[r * kColumns + c] != 0;
                    if (!any) matrix[kDefaultOctaveRow * kColumns + c] = 1;
                }
            }
            node.GetOrAddSubItem(name)->SetValueData(matrix, size, false);
            continue;
        }
        const YDataTreeNode* item = node.FindSubItem(name);
        if (!item)
        {
            SetRow(matrix, e.m_Rows, e.m_DefaultRow);
            continue;
        }
        // One byte more than the matrix, so that a longer value is told from a full one.
        uint8_t buffer[kNoteRows * kColumns + 1] = {};
        int64_t read = 0;
        try
        {
            read = item->GetValueData(buffer, size + 1, true, 2);
        }
        catch (...)
        {
            read = 0;
        }
        if (matrix == bank.m_Matrix)
        {
            // A short note matrix keeps what it holds; only an unreadable one is the default.
            if (read <= 0)
                SetRow(matrix, e.m_Rows, e.m_DefaultRow);
            else
            {
                std::memset(matrix, 0, size_t(size));
                std::memcpy(matrix, buffer, size_t(read < size ? read : size));
            }
        }
        else if (read == size)
            std::memcpy(matrix, buffer, size_t(size));
        else
            SetRow(matrix, e.m_Rows, e.m_DefaultRow);
    }
}
