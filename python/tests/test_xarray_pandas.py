# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: the exp2f authors
"""exp2f.exp2f on labelled data: xarray's DataArray and Dataset keep their
coordinates, pandas' Series and DataFrame their index and columns, and the
values are the ufunc's bits; xarray.apply_ufunc over a chunked DataArray
stays lazy."""

import numpy as np
import pytest

import exp2f


def bits(values):
    return np.asarray(values, dtype=np.float32).view(np.uint32)


@pytest.fixture
def values(sample):
    return sample[:1200].reshape(40, 30)


def expected(x):
    with np.errstate(all="ignore"):
        return bits(exp2f.exp2f(x))


@pytest.fixture(scope="module")
def xr():
    return pytest.importorskip("xarray", reason="xarray is not installed (Debian: python3-xarray)")


@pytest.fixture(scope="module")
def pd():
    return pytest.importorskip("pandas", reason="pandas is not installed (Debian: python3-pandas)")


def same_coordinates(a, b):
    return a.coords.to_dataset().identical(b.coords.to_dataset())


def data_array(xr, values):
    return xr.DataArray(values, dims=("time", "site"), name="v",
                        coords={"time": np.arange(40) * 10, "site": [f"s{i}" for i in range(30)],
                                "height": ("site", np.linspace(0, 1, 30))})


class TestXarray:
    def test_a_data_array_keeps_its_coordinates(self, xr, values):
        a = data_array(xr, values)
        with np.errstate(all="ignore"):
            y = exp2f.exp2f(a)
        assert isinstance(y, xr.DataArray) and y.name == "v" and y.dims == a.dims
        assert same_coordinates(y, a)
        assert np.array_equal(bits(y.values), expected(values))

    def test_a_dataset_keeps_its_coordinates(self, xr, values):
        ds = xr.Dataset({"v": data_array(xr, values), "w": data_array(xr, values[::-1])})
        with np.errstate(all="ignore"):
            y = exp2f.exp2f(ds)
        assert isinstance(y, xr.Dataset) and set(y.data_vars) == {"v", "w"}
        assert same_coordinates(y, ds)
        assert np.array_equal(bits(y["w"].values), expected(values[::-1]))

    def test_float64_is_refused_with_the_fix(self, xr):
        with pytest.raises(TypeError, match=r"\(float64\): it takes float32 .*x\.astype\(np\.float32\)"):
            exp2f.exp2f(xr.DataArray([0.5, 1.0], dims="time"))

    def test_apply_ufunc_parallelized_on_a_chunked_data_array(self, xr, values):
        da = pytest.importorskip("dask.array", reason="Dask is not installed (Debian: python3-dask)")
        a = data_array(xr, values).chunk({"time": 7, "site": 11})
        y = xr.apply_ufunc(exp2f.exp2f, a, dask="parallelized", output_dtypes=[np.float32])
        assert isinstance(y.data, da.Array) and y.chunks == a.chunks
        with np.errstate(all="ignore"):
            computed = y.compute(scheduler="sync")  # np.errstate holds in this thread
        assert same_coordinates(computed, a)
        assert np.array_equal(bits(computed.values), expected(values))


class TestPandas:
    def test_a_series_keeps_its_index_and_name(self, pd, values):
        x = values.ravel()
        s = pd.Series(x, index=pd.date_range("2000-01-01", periods=x.size, freq="h"), name="v")
        with np.errstate(all="ignore"):
            y = exp2f.exp2f(s)
        assert isinstance(y, pd.Series) and y.name == "v" and y.index.equals(s.index)
        assert np.array_equal(bits(y.to_numpy()), expected(x))

    def test_a_nullable_float32_series_keeps_its_missing_values(self, pd):
        s = pd.Series([0.5, None, -149.5], dtype="Float32")
        y = exp2f.exp2f(s)
        assert str(y.dtype) == "Float32" and y.isna().tolist() == [False, True, False]
        assert bits(y.dropna().to_numpy(dtype=np.float32)).tolist() == [0x3FB504F3, 1]

    def test_dataframe_columns_keep_index_and_columns(self, pd, values):
        df = pd.DataFrame(values, columns=[f"c{i}" for i in range(30)], index=np.arange(40) * 3)
        with np.errstate(all="ignore"):
            whole = exp2f.exp2f(df)
            one = df.assign(y=exp2f.exp2f(df["c7"]))
        assert whole.index.equals(df.index) and whole.columns.equals(df.columns)
        assert (whole.dtypes == np.float32).all()
        assert np.array_equal(bits(whole.to_numpy()), expected(values))
        assert np.array_equal(bits(one["y"].to_numpy()), expected(values[:, 7]))

    def test_float64_is_refused_with_the_fix(self, pd):
        df = pd.DataFrame({"x": [0.5, 1.0]})  # pandas' default, float64
        for x in (df["x"], df):
            with pytest.raises(TypeError, match=r"\(float64\): it takes float32 .*x\.astype\(np\.float32\)"):
                exp2f.exp2f(x)
        assert bits(exp2f.exp2f(df["x"].astype(np.float32)).to_numpy()).tolist() == [0x3FB504F3, 0x40000000]
