// SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
// SPDX-License-Identifier: BSD-3-Clause
// Code that the typesystem puts into the generated bindings.

// @snippet onbeforehide
#include <memory>

namespace {

// A reference held from C++, dropped with the GIL held; once the interpreter
// is gone there is nothing left to drop it from.
class PythonRef
{
public:
    explicit PythonRef(PyObject *object) : Object(object) { Py_INCREF(Object); }
    PythonRef(const PythonRef &) = delete;
    PythonRef &operator=(const PythonRef &) = delete;
    ~PythonRef()
    {
        if (!Py_IsInitialized())
            return;
        const PyGILState_STATE gil = PyGILState_Ensure();
        Py_DECREF(Object);
        PyGILState_Release(gil);
    }
    PyObject *get() const { return Object; }

private:
    PyObject *Object;
};

// OnBeforeHide for a Python callable. The panel calls it from the event loop,
// which runs without the GIL, and copies it for the call, so that a handler
// replacing itself keeps its callable for the rest of the call.
struct PythonBeforeHide
{
    std::shared_ptr<PythonRef> Callable;
    PyObject *(*ToPython)(QObject *);

    void operator()(QObject *Sender, bool &Accept) const
    {
        if (!Py_IsInitialized())
            return;
        const PyGILState_STATE gil = PyGILState_Ensure();
        PyObject *sender = ToPython(Sender);
        PyObject *result = sender ? PyObject_CallFunctionObjArgs(Callable->get(), sender, nullptr) : nullptr;
        // Reported as PySide reports an exception in a slot; it refuses nothing.
        if (!result)
            PyErr_Print();
        else if (result == Py_False)
            Accept = false;
        Py_XDECREF(result);
        Py_XDECREF(sender);
        PyGILState_Release(gil);
    }
};

} // namespace
// @snippet onbeforehide

// @snippet setonbeforehide
if (%PYARG_1 == Py_None) {
    %CPPSELF.SetOnBeforeHide({});
} else if (!PyCallable_Check(%PYARG_1)) {
    PyErr_SetString(PyExc_TypeError, "SetOnBeforeHide() takes a callable or None");
} else {
    %CPPSELF.SetOnBeforeHide(PythonBeforeHide{std::make_shared<PythonRef>(%PYARG_1),
                                              [](QObject *object) { return %CONVERTTOPYTHON[QObject *](object); }});
}
// @snippet setonbeforehide

// @snippet onbeforehide-get
const TOnBeforeHideEvent handler = %CPPSELF.OnBeforeHide();
const auto *python = handler.target<PythonBeforeHide>();
%PYARG_0 = python ? python->Callable->get() : Py_None;
Py_INCREF(%PYARG_0);
// @snippet onbeforehide-get

// @snippet form-class-name
// QUiLoader.registerCustomWidget() files a class under its type's tp_name,
// which for a class of a module is "VexPopupPanel.TVexPopupPanel": no form's
// class would match it. __module__ keeps the module.
PyObject_SetAttrString(reinterpret_cast<PyObject *>(pyType), "__name__",
                       Shiboken::AutoDecRef(Shiboken::String::fromCString("TVexPopupPanel")));
// @snippet form-class-name
