// The Python module vozedu: the fits, the point reader and the chord report for scripts, with
// the front end's options as keywords and its JSON object as the result's attributes. Arrays
// go in and out as they lie in memory; the work runs without the interpreter's lock.

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <type_traits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include "calc/circle_run.h"
#include "calc/extended.h"
#include "calc/text_lines.h"
#include "report/fit_report.h"
#include "report/options.h"
#include "platform/input_output.h"
#include "fit/fit.h"
#include "fit/plane.h"
#include "platform/error_text.h"

namespace py = pybind11;

namespace {

using Json = nlohmann::ordered_json;
using vozedu::fit::Point;

static_assert(sizeof(Point) == 2 * sizeof(double) && alignof(Point) == alignof(double),
              "a row of an (n, 2) float64 array is read as a point");

// vozedu.FitError, made when the module is loaded.
PyObject* fitError = nullptr;

[[noreturn]] void RaiseFitError(const std::string& message) {
    PyErr_SetString(fitError, message.c_str());
    throw py::error_already_set();
}

// The text of a keyword's value as the command line would hold it: a float with every digit
// that tells it apart (repr), an int or a string as it is.
std::string ValueText(const std::string& keyword, py::handle value) {
    if (py::isinstance<py::str>(value)) return value.cast<std::string>();
    if (py::isinstance<py::bool_>(value))
        throw py::type_error("keyword '" + keyword + "' takes a value, not True or False");
    if (py::isinstance<py::int_>(value)) return py::str(value).cast<std::string>();
    if (py::hasattr(value, "__float__")) return py::repr(py::float_(py::reinterpret_borrow<py::object>(value))).cast<std::string>();
    throw py::type_error("keyword '" + keyword + "' takes a number or a string, not " +
                         py::str(py::type::of(value).attr("__name__")).cast<std::string>());
}

// The front end's options from keywords: radius=5 is --radius=5, a flag is True, None is left
// out. Only the options of use are keywords of function.
vozedu::cli::Options OptionsOf(const char* function, unsigned use, const py::dict& keywords,
                               std::vector<std::string> arguments = {}) {
    for (const auto& [key, value] : keywords) {
        const std::string keyword = key.cast<std::string>();
        std::string name = "--" + keyword;
        for (char& c : name)
            if (c == '_') c = '-';
        const std::optional<vozedu::cli::OptionInfo> option = vozedu::cli::FindOption(name);
        if (!option || !(option->use & use))
            throw py::type_error(std::string(function) + "() got an unexpected keyword argument '" + keyword + "'");
        if (value.is_none()) continue;
        if (option->takesValue) {
            arguments.push_back(name + "=" + ValueText(keyword, value));
        } else if (!py::isinstance<py::bool_>(value)) {
            throw py::type_error("keyword '" + keyword + "' is True or False");
        } else if (value.cast<bool>()) {
            arguments.push_back(name);
        }
    }
    const std::vector<std::string_view> views(arguments.begin(), arguments.end());
    try {
        return vozedu::cli::ParseArguments(views);
    } catch (const vozedu::cli::UsageError& e) {
        RaiseFitError(e.message);
    }
}

// A table of the library's as a NumPy array that owns it: no copy.
template <class T>
py::array ArrayOf(vozedu::points::Table<T>&& table, std::vector<py::ssize_t> shape) {
    auto* owned = new vozedu::points::Table<T>(std::move(table));
    py::capsule free(owned, [](void* p) { delete static_cast<vozedu::points::Table<T>*>(p); });
    using Element = std::conditional_t<std::is_same_v<T, Point>, double, T>;
    return py::array_t<Element>(shape, reinterpret_cast<const Element*>(owned->data()), free);
}

// A JSON value as Python's json module would read it.
py::object PythonOf(const Json& j) {
    switch (j.type()) {
    case Json::value_t::null: return py::none();
    case Json::value_t::boolean: return py::bool_(j.get<bool>());
    case Json::value_t::number_integer: return py::int_(j.get<int64_t>());
    case Json::value_t::number_unsigned: return py::int_(j.get<uint64_t>());
    case Json::value_t::number_float: return py::float_(j.get<double>());
    case Json::value_t::string: return py::str(j.get<std::string>());
    case Json::value_t::array: {
        py::list list;
        for (const Json& e : j) list.append(PythonOf(e));
        return list;
    }
    case Json::value_t::object: {
        py::dict dict;
        for (const auto& [k, v] : j.items()) dict[py::str(k)] = PythonOf(v);
        return dict;
    }
    default: return py::none();
    }
}

// The result of a fit: the keys of the JSON object as attributes, its tables as arrays.
struct Result {
    py::dict object;      // the JSON object; the tables' keys hold None
    py::dict tables;      // "residuals", "inliers": NumPy arrays, for the keys the object has
    py::dict attributes;  // every key: an object of the JSON as a named tuple, a table as its array
};

// An object reads as a tuple with names, named as its key: centre.x, or x, y = centre.
py::object AttributeOf(const std::string& name, py::handle value) {
    if (!py::isinstance<py::dict>(value)) return py::reinterpret_borrow<py::object>(value);
    py::list fields, values;
    for (const auto& [k, v] : py::reinterpret_borrow<py::dict>(value)) {
        fields.append(k);
        values.append(AttributeOf(k.cast<std::string>(), v));
    }
    return py::module_::import("collections").attr("namedtuple")(name, fields)(*values);
}

Result MakeResult(const Json& object, py::dict tables) {
    Result r{py::reinterpret_borrow<py::dict>(PythonOf(object)), std::move(tables), py::dict()};
    for (const auto& [k, v] : r.object)
        r.attributes[k] = r.tables.contains(k) ? r.tables[k] : AttributeOf(k.cast<std::string>(), v);
    return r;
}

py::object Attribute(const Result& r, const std::string& name) {
    if (!r.attributes.contains(name.c_str()))
        throw py::attribute_error("'FitResult' object has no attribute '" + name + "'");
    return r.attributes[name.c_str()];
}

py::dict ToDict(const Result& r) {
    const py::dict copy = py::module_::import("copy").attr("deepcopy")(r.object);
    for (const auto& [key, table] : r.tables) copy[key] = table.attr("tolist")();
    return copy;
}

// The points of an array, read where they lie when it is a C-ordered, aligned float64 (n, 2)
// array, else converted once.
py::array_t<double> PointsArray(py::handle points) {
    auto array = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(points);
    if (!array) PyErr_Clear();
    if (!array || array.ndim() != 2 || (array.shape(1) != 2 && array.shape(1) != 3))
        RaiseFitError("The points must be an (n, 2) or (n, 3) array of numbers.");
    if (reinterpret_cast<uintptr_t>(array.data()) % alignof(double) != 0)
        array = py::array_t<double, py::array::c_style>::ensure(array.attr("copy")());
    return array;
}

Result Fit(py::handle points, const std::string& method, py::object radius, py::object inliers, py::kwargs more) {
    py::dict keywords;
    keywords["fit"] = method;
    keywords["radius"] = radius;
    keywords["inliers"] = inliers;
    for (const auto& [k, v] : more) {
        if (keywords.contains(k))
            throw py::type_error("fit() got multiple values for keyword argument '" + py::str(k).cast<std::string>() + "'");
        keywords[k] = v;
    }
    const vozedu::cli::Options o = OptionsOf("fit", vozedu::cli::kUseFit, keywords);
    if (o.method == "chords") RaiseFitError("The chord report is vozedu.chord_report(text), not a fit of an array.");
    const vozedu::fit::FitOptions options = vozedu::cli::FitOptionsOf(o);
    const vozedu::fit::RoundnessOptions roundness = vozedu::cli::RoundnessOptionsOf(o);
    const py::array_t<double> array = PointsArray(points);
    const auto n = static_cast<size_t>(array.shape(0));
    // Points in space are fitted in their plane, as by the front end; their rows of three are
    // parted into the plane's pairs and the heights, the one copy such an array takes.
    const bool inSpace = array.shape(1) == 3;
    vozedu::points::Table<Point> xy(inSpace ? n : 0);
    vozedu::points::Table<double> z(inSpace ? n : 0);
    for (size_t i = 0; inSpace && i < n; ++i) {
        xy[i] = {array.data()[3 * i], array.data()[3 * i + 1]};
        z[i] = array.data()[3 * i + 2];
    }
    const std::span<const Point> span =
        inSpace ? std::span<const Point>(xy) : std::span<const Point>(reinterpret_cast<const Point*>(array.data()), n);

    const vozedu::points::PointSet input;  // an array has no lines, skipped or other
    std::optional<vozedu::fit::SpaceFit> space;
    vozedu::fit::FitResult planar;
    Json object;
    std::optional<std::string> error;
    {
        py::gil_scoped_release unlocked;
        try {
            if (inSpace) {
                space = vozedu::fit::FitInSpace(span, z, options, roundness);
            } else {
                planar = vozedu::fit::Fit(span, options, roundness);
            }
            object = vozedu::report::FitJsonValue(
                {input, options, space ? space->fit : planar, {o.residuals, o.cadCircleOnly}, {}, space ? &*space : nullptr},
                false);
        } catch (const vozedu::fit::FitError& e) {
            error = vozedu::ErrorBoxText(e.what());
        }
    }
    if (error) RaiseFitError(*error);
    vozedu::fit::FitResult& result = space ? space->fit : planar;
    py::dict tables;
    if (object.contains("residuals")) tables["residuals"] = ArrayOf(std::move(result.residuals), {static_cast<py::ssize_t>(result.residuals.size())});
    if (space && object.contains("plane_distances"))
        tables["plane_distances"] = ArrayOf(std::move(space->distances), {static_cast<py::ssize_t>(space->distances.size())});
    if (object.contains("inliers")) {
        py::array_t<bool> in(static_cast<py::ssize_t>(result.inliers.size()));
        bool* data = in.mutable_data();
        for (size_t i = 0; i < result.inliers.size(); ++i) data[i] = result.inliers[i];
        tables["inliers"] = in;
    }
    return MakeResult(object, std::move(tables));
}

// The points of a file, or nothing when it cannot be read, errno saying why.
std::optional<vozedu::points::PointSet> ReadFile(const std::string& name, const vozedu::points::ReadOptions& options) {
    std::FILE* f = std::fopen(name.c_str(), "rb");
    if (!f) return std::nullopt;
    const std::optional<vozedu::cli::InputText> text = vozedu::cli::InputText::Of(f);
    const int error = errno;
    std::fclose(f);
    errno = error;
    if (!text) return std::nullopt;
    return vozedu::points::ReadPoints(text->View(), options);
}

py::tuple ReadPoints(py::object path, py::kwargs options) {
    const std::string name = py::str(py::module_::import("os").attr("fspath")(path)).cast<std::string>();
    const vozedu::points::ReadOptions read = vozedu::cli::ReadOptionsOf(OptionsOf("read_points", vozedu::cli::kUseRead, options));
    std::optional<vozedu::points::PointSet> set;
    std::optional<std::string> error;
    {
        py::gil_scoped_release unlocked;
        try {
            set = ReadFile(name, read);
        } catch (const vozedu::points::ReadError& e) {
            error = e.what();
        }
    }
    if (error) RaiseFitError(*error);
    if (!set) {
        PyErr_SetFromErrnoWithFilename(PyExc_OSError, name.c_str());
        throw py::error_already_set();
    }
    const auto n = static_cast<py::ssize_t>(set->points.size());
    py::list names;
    for (size_t i = 0; i < set->points.size(); ++i) names.append(set->Name(i));
    if (set->z.empty()) return py::make_tuple(ArrayOf(std::move(set->points), {n, 2}), names);
    py::array_t<double> rows({n, py::ssize_t{3}});
    double* row = rows.mutable_data();
    for (size_t i = 0; i < set->points.size(); ++i, row += 3) {
        row[0] = set->points[i].x;
        row[1] = set->points[i].y;
        row[2] = set->z[i];
    }
    return py::make_tuple(rows, names);
}

py::list ChordReport(py::object text) {
    std::string bytes = py::isinstance<py::str>(text) ? text.cast<std::string>() : py::bytes(text).cast<std::string>();
    std::vector<std::string> lines;
    std::optional<std::string> error;
    {
        py::gil_scoped_release unlocked;
        try {
            vozedu::TCircleCalc calc;
            calc.Run(vozedu::TextLines(bytes), [&lines](const std::string& line) { lines.push_back(line); });
        } catch (const vozedu::FloatingPointError& e) {
            error = vozedu::ErrorBoxText(e.what());
        }
    }
    py::list list;
    for (const std::string& line : lines)
        list.append(py::reinterpret_steal<py::str>(
            PyUnicode_DecodeUTF8(line.data(), static_cast<py::ssize_t>(line.size()), "surrogateescape")));
    if (error) {
        // The lines before the error stay the caller's, as on the front end's standard output.
        py::object exception = py::reinterpret_borrow<py::object>(fitError)(*error);
        exception.attr("lines") = list;
        PyErr_SetObject(fitError, exception.ptr());
        throw py::error_already_set();
    }
    return list;
}

} // namespace

PYBIND11_MODULE(vozedu, m) {
    // Each docstring begins with its own signature, in Python's words.
    py::options options;
    options.disable_function_signatures();
    m.doc() = R"(Circles fitted to measured points: the fits of vozedu-report for scripts.

    >>> import vozedu
    >>> points, names = vozedu.read_points("punkter.txt")
    >>> r = vozedu.fit(points, "mzc")
    >>> r.centre, r.radius, r.roundness

fit() takes the front end's options as keywords (radius=5 is --radius=5) and gives the keys of
its JSON object as attributes; read_points() reads a file as the front end does; chord_report()
gives the lines of the chord report. Errors are vozedu.FitError, a ValueError, with the front
end's messages. The work runs without the interpreter's lock, so other threads go on meanwhile.)";

    // The module holds the type as long as anything can raise it.
    fitError = PyErr_NewExceptionWithDoc(
        "vozedu.FitError",
        "The points, the options or the values allow no fit (a ValueError). Its message is the one\n"
        "vozedu-report writes; from chord_report() it also has .lines, the report's lines before\n"
        "the error.\n\n"
        "    >>> try:\n"
        "    ...     vozedu.fit([[0, 0], [1, 1], [2, 2]])\n"
        "    ... except vozedu.FitError as e:\n"
        "    ...     print(e)\n"
        "    All points lie on one line.\n",
        PyExc_ValueError, nullptr);
    if (!fitError) throw py::error_already_set();
    m.add_object("FitError", py::reinterpret_steal<py::object>(fitError));

    py::class_<Result>(m, "FitResult", R"(The result of vozedu.fit().

Its attributes are the keys of the JSON object of vozedu-report --json, with their names and
meanings: method, points, skipped_lines, centre (x, y), radius, rms, sigma (None for three
points), max_deviation, mean_deviation, roundness, residuals (a NumPy array, in input order),
and as the method has them standard_errors (x, y, radius), iterations, inliers (a bool array),
defining_points, inner_radius, outer_radius. An object of the JSON is a named tuple here.

    >>> r = vozedu.fit([[0, 1], [1, 0], [0, -1], [-1, 0]])
    >>> x, y = r.centre
    >>> r.radius, r.centre.x
    (1.0, 0.0)
)")
        .def("__getattr__", &Attribute, py::arg("name"))
        .def("__dir__", [](const Result& r) {
            py::list names;
            for (const auto& [k, v] : r.object) names.append(k);
            names.append("to_dict");
            return names;
        })
        .def("to_dict", &ToDict, R"(The JSON object of vozedu-report --json for the same points, as json.loads gives it.

    >>> vozedu.fit(points, "hyper").to_dict()["radius"]
)")
        .def("__repr__", [](const Result& r) {
            return "FitResult(method=" + py::repr(r.object["method"]).cast<std::string>() +
                   ", centre=" + py::repr(Attribute(r, "centre")).cast<std::string>() +
                   ", radius=" + py::repr(r.object["radius"]).cast<std::string>() + ")";
        });

    m.def("fit", &Fit, py::arg("points"), py::arg("method") = "lsq", py::kw_only(), py::arg("radius") = py::none(),
          py::arg("inliers") = py::none(), R"(fit(points, method="lsq", *, radius=None, inliers=None, **options) -> FitResult

Fit a circle to points, an (n, 2) array-like of floats, or (n, 3) for points in space, which
are fitted in their least-squares plane as by the front end, by method: "lsq" (geometric least
squares, with standard errors), "hyper", "kasa", "mcc", "mic" or "mzc" (the ISO 12181 reference
circles). The keywords are the options of vozedu-report: radius=R fits only the centre of a
circle of radius R, inliers=D leaves out the points farther than D from a robust fit,
residuals="none" leaves the residuals out; an option FLAG without a value is FLAG=True. A C-ordered
float64 array is read where it lies; anything else is converted once.

    >>> import numpy as np, vozedu
    >>> t = np.linspace(0, np.pi / 3, 50)
    >>> points = np.column_stack([674042.5 + 10 * np.cos(t), 6580123.25 + 10 * np.sin(t)])
    >>> r = vozedu.fit(points, "lsq")
    >>> round(r.radius, 9), r.standard_errors.radius < 1e-9
    (10.0, True)
    >>> vozedu.fit(points, "kasa", residuals="none").radius

Raises FitError when the points or the values allow no fit.)");

    m.def("read_points", &ReadPoints, py::arg("path"), R"(read_points(path, **options) -> (points, names)

Read a measurement file as vozedu-report reads it: points is an (n, 2) float64 array in input
order, (n, 3) for points in space, and names the points' names: each one's name field, or else
its line number in the file, from 1. The keywords are the front end's options for reading
(delimiter, decimal, columns, unit, polar, plane). OSError when the file cannot be read,
FitError when the options or the columns are wrong.

    >>> points, names = vozedu.read_points("punkter.txt")
    >>> vozedu.fit(points).radius
)");

    m.def("chord_report", &ChordReport, py::arg("text"), R"(chord_report(text) -> list of str

The lines of the chord report of text (str or bytes, one "x y" pair a line), exactly those
vozedu-report writes, without line breaks. An arithmetic error raises FitError with the
message and the lines before it as .lines.

    >>> vozedu.chord_report("123.456 456.123\n234.543 543.123\n765.344 122.344\n")[0]
    'Origo beräknat från 1 punkter'
)");
}
