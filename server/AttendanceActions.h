#pragma once

class ApiDispatcher;

// Absence statistics and leave requests.
class AttendanceActions {
public:
    static void registerAll(ApiDispatcher &dispatcher);
};
