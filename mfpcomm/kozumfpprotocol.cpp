/*
 * Turns an error code into display text by a linear search of a constant table. The first row with
 * the code wins, so the rows need no order, and a code without a row falls through to a text built
 * from its number. The caller therefore gets a text for whatever number a device sends.
 */
#include "kozumfpprotocol.h"

namespace {

struct ErrText {
    KozuMfpErrCode code;
    // Decoded with fromUtf8, so the literals must also be compiled as UTF-8.
    const char* text;  // UTF-8
};

// 1282 (continue scanning) has no text of its own.
constexpr ErrText kErrTexts[] = {
    {KozuMfpErrOk, "OK,正确"},
    {KozuMfpErrMsgFormat, "消息格式错误"},
    {KozuMfpErrMsgType, "消息类型错误，不支持"},
    {KozuMfpErrDeviceBusy, "设备忙"},
    {KozuMfpErrAdminPassword, "管理员密码错误"},
    {KozuMfpErrModuleNotReady, "模块接口未就绪"},
    {KozuMfpErrFileNotExist, "文件不存在"},
    {KozuMfpErrDeleteFile, "删除文件失败"},
    {KozuMfpErrConnect, "设备连接失败"},
    {KozuMfpErrCancel, "取消"},
    {KozuMfpErrModuleClosed, "模块关闭"},
    {KozuMfpErrTaskNotFound, "任务没有找到"},
    {KozuMfpErrTaskNotChanged, "任务没有更改"},
    {KozuMfpErrParam, "参数错误"},
    {KozuMfpErrScanParam, "扫描参数错误"},
    {KozuMfpErrRequestParam, "消息请求参数不合法"},
    {KozuMfpErrNoPermission, "没有权限执行此操作"},
    {KozuMfpErrNotSupported, "此操作不支持"},
    {KozuMfpErrTaskQueueFull, "超过了最大的任务队列，最大8个"},
    {KozuMfpErrNoResource, "资源不够"},
    {KozuMfpErrNoFolderAuth, "用户没有动态目录授权"},
    {KozuMfpErrOperationFailed, "操作失败"},
    {KozuMfpErrNoOriginal, "没有检测到原稿"},
    {KozuMfpErrVkey, "Vkey不合法"},
    {KozuMfpErrNoSuchResource, "指定资源不存在"},
    {KozuMfpErrPhysical, "物理错误"},
    {KozuMfpErrSystem, "系统错误"},
    {KozuMfpErrScanStart, "扫描开启错误"},
    {KozuMfpErrUnknown, "错误未知"},
    {KozuMfpErrGetFile, "扫描获取文件失败"},
    {KozuMfpErrTrayEmpty, "纸盒空"},
    {KozuMfpErrTrayLow, "纸盒数量少"},
    {KozuMfpErrNoFileMade, "服务生成文件失败"},
    {KozuMfpErrPagesMissing, "扫描文件未全部收到"},
    {KozuMfpErrOutputFolder, "输出文件夹不可用"},
    {KozuMfpErrDeviceFileName, "设备发送的文件名无法使用"},
    {KozuMfpErrReplyUnusable, "设备回复无法识别"},
    {KozuMfpErrPrintTimeout, "打印任务超时"},
    {KozuMfpErrPrintDocument, "打印文件不可用"},
};

}  // namespace

// A code added to the enum without a row here still compiles and shows only its number.
QString KozuMfpProtoCol::GetErrDescription(KozuMfpErrCode code) {
    for (const ErrText& entry : kErrTexts) {
        if (entry.code == code) {
            return QString::fromUtf8(entry.text);
        }
    }
    // 1282 ends here and gives "错误码:1282".
    return QString::fromUtf8("错误码:%1").arg(static_cast<int>(code));
}
