#pragma once

// Three rows of four columns, held column by column (e00, e10, e20, e01, ...).

struct Matrix3x4f
{
    float m_Data[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

    float& Get(int row, int column) { return m_Data[row + column * 3]; }
    float Get(int row, int column) const { return m_Data[row + column * 3]; }
};
