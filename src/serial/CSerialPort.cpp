// Placeholder bodies; the worker lands in the next commit.
#include "serial/CSerialPort.h"
CSerialPort::CSerialPort() {}
CSerialPort::~CSerialPort() {}
bool CSerialPort::Open(ISerialOwner*, const QString&, int) { return false; }
bool CSerialPort::StartWorker() { return false; }
bool CSerialPort::Write(const void*, std::uint32_t) { return false; }
bool CSerialPort::ReadOut(char* dest, std::uint32_t& len) { if (len) dest[0] = 0; len = 0; return true; }
bool CSerialPort::StopWorker() { return true; }
bool CSerialPort::Close() { return true; }
void CSerialPort::WorkerChunk(const QByteArray&) {}
void CSerialPort::WorkerLost() {}
void CSerialPort::Deliver(std::uint64_t, int, int) {}
void CSerialPort::DeliverLost(int) {}
