#pragma once

#include <cstddef>
#include <vector>

// Where a list's selection is kept, row by row; the list draws, hit-tests and changes its selection through it and
// keeps no copy. An owner that knows what its rows show keeps the selection by item, so that it follows the items
// when rows change meaning.
class RowSelection {
public:
    virtual ~RowSelection() = default;

    virtual bool IsRowSelected(int row) const = 0;
    // Rows first..last inclusive, cut to the rows there are.
    virtual void SelectRows(int first, int last, bool selected) = 0;
    virtual void SelectAll(bool selected) = 0;
    // The first selected row after `after` (-1: from the start); -1 when there is none.
    virtual int NextSelectedRow(int after) const = 0;
    // The current row (the focus, where Shift selection starts); -1 for none.
    virtual void SetCurrentRow(int row) = 0;
    virtual int CurrentRow() const = 0;
};

// The selection of a list whose rows mean nothing to anyone else: a flag per row, dropped with the row count.
class RowFlags : public RowSelection {
public:
    void Reset(int rows) {
        std::vector<bool>(std::size_t(rows > 0 ? rows : 0), false).swap(flags);
        current = -1;
    }
    bool IsRowSelected(int row) const override {
        return row >= 0 && std::size_t(row) < flags.size() && flags[std::size_t(row)];
    }
    void SelectRows(int first, int last, bool selected) override {
        for (int row = first < 0 ? 0 : first; row <= last && std::size_t(row) < flags.size(); ++row)
            flags[std::size_t(row)] = selected;
    }
    void SelectAll(bool selected) override { flags.assign(flags.size(), selected); }
    int NextSelectedRow(int after) const override {
        for (std::size_t row = std::size_t(after < 0 ? 0 : after + 1); row < flags.size(); ++row)
            if (flags[row])
                return int(row);
        return -1;
    }
    void SetCurrentRow(int row) override { current = row; }
    int CurrentRow() const override { return current; }

private:
    std::vector<bool> flags;
    int current = -1;
};
