#pragma once
// Block records as undo images: written and read back exactly as the block was.

// While one lives, block records are undo images: the writer adds the block's angle after the
// member list (a drawing file's record holds the Z scale in its place), and the reader takes
// it back, keeps the identifiers of the members and the block's own line type. A drawing
// file's reader gives members new identifiers and blocks line type 1. Nests.
class CZlBlkImage {
public:
    CZlBlkImage();
    ~CZlBlkImage();
    CZlBlkImage(const CZlBlkImage&) = delete;
    CZlBlkImage& operator=(const CZlBlkImage&) = delete;
    static bool active();

private:
    bool m_saved;
};
