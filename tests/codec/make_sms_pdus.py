#!/usr/bin/python3
# Makes the SMS PDUs of tests/codec/test_sms_*.cpp with an encoder that is not
# ours: Gammu's (Debian package python3-gammu, not needed to build or test).
# Run it by hand and paste what it prints into the test tables. Gammu draws
# the reference of a concatenated message at random; the tables use 0x9B
# (155) and 0x019B (411) for it, the header's only byte that changes.
import gammu, binascii, datetime
SMSC={'Number':'+8613800100500','Location':0,'Validity':'NA','Format':'Text','DefaultNumber':'','Name':''}
NOUDH={'Type':'NoUDH','Text':b'','ID8bit':-1,'ID16bit':-1,'PartNumber':-1,'AllParts':0}
def base(**kw):
    d = {'Folder':1,'Location':0,'Memory':'SM','Class':-1,'MessageReference':0,'ReplyViaSameSMSC':0,'RejectDuplicates':0,
     'State':'UnRead','Type':'Deliver','Name':'','InboxFolder':1,'Length':0,'DeliveryStatus':0,'Format':0,
     'DateTime':datetime.datetime(2024,5,1,16,5,3),'SMSCDateTime':datetime.datetime(2024,5,1,16,5,3),
     'SMSC':SMSC,'UDH':NOUDH,'Coding':'Default_No_Compression','Number':'+8613912345678'}
    d.update(kw); return d
def pdu(sms, layout='Deliver'):
    return binascii.hexlify(gammu.EncodePDU(sms, layout)).upper().decode()
print('gsm7ext', pdu(base(Text='Price: 5€ [ok] {a|b} ~^\\')))
print('ucs2surr', pdu(base(Text='笑😀!', Coding='Unicode_No_Compression')))
print('alnum', pdu(base(Number='Quillet', Text='Code 1234')))
print('national', pdu(base(Number='10086', Text='national')))
print('submit', pdu(base(Number='+8610086', Text='你好', Coding='Unicode_No_Compression', Type='Submit'), 'Submit'))
print('eightbit', pdu(base(Coding='8bit', Text=b'\x00\x01\xfe\xff')))
for ident, uni in (('ConcatenatedTextLong', False), ('ConcatenatedTextLong16bit', False), ('ConcatenatedTextLong', True)):
    text = ('Part one and part two of a long message: ' * 5)[:200] if not uni else '长短信' * 30
    msgs = gammu.EncodeSMS({'Class':-1,'Unicode':uni,'Entries':[{'ID':ident,'Buffer':text}]})
    for i, m in enumerate(msgs):
        m = dict(m); m.update({k:v for k,v in base().items() if k not in m or k in ('Number','SMSC','DateTime','SMSCDateTime','Folder','Location','Memory','State','Type','Name','InboxFolder','Format','DeliveryStatus','ReplyViaSameSMSC','RejectDuplicates','MessageReference')})
        m['Type']='Deliver'
        print(ident, uni, i, m['UDH'], pdu(m))
    print('text', repr(text))
