import { describe, expect, it } from 'vitest';
import { fillDocumentPlaceholders, generatedTextToHtml, letterTextToHtml, parseDetails, titleFromKey } from './documentText';

const today = new Date(2026, 2, 9); // 9 March 2026
const company = { name: 'Acme (Pty) Ltd', address: '1 Main Rd', city: 'Durban', email: 'hr@acme.co.za', phone: '031 000 0000' };
const person = {
  first_name: 'Thandi',
  last_name: 'Mokoena',
  email: 'thandi@example.com',
  address: '5 Long St, Cape Town',
  id_number: '9001015009087',
  employee_number: 'EMP-0007',
  position: 'Bookkeeper',
  start_date: '2026-04-01',
};

describe('fillDocumentPlaceholders', () => {
  it.each([
    ['[Company Letterhead]', 'Acme (Pty) Ltd'],
    ['[Company Name] employs [Employee Name]; [Business Name]', 'Acme (Pty) Ltd employs Thandi Mokoena; Acme (Pty) Ltd'],
    ['[Company Address]', '1 Main Rd, Durban, South Africa'],
    ['[Date]', '9 March 2026'],
    ['[Contact Information]', 'hr@acme.co.za\n031 000 0000'],
    ['[Signatory Email]', 'hr@acme.co.za'],
    ['[Employee First Name] [Employee Last Name]', 'Thandi Mokoena'],
    ['[Employee Name]', 'Thandi Mokoena'],
    ['[Start Date]', '1 April 2026'],
    ['[ID Number]', '9001015009087'],
    ['[Employee ID]', 'EMP-0007'],
    ['[Job Title/Position]', 'Bookkeeper'],
    ['[Employee Email Address]', 'thandi@example.com'],
    ['[Address]', '5 Long St, Cape Town'],
    ['[Unknown Thing]', '[Unknown Thing]'],
    ['[Start Date] and [Effective Date]', '1 April 2026 and 9 March 2026'],
  ])('%s -> %s', (source, expected) => {
    expect(fillDocumentPlaceholders(source, { company, person, today })).toBe(expected);
  });

  it('keeps [Start Date] when the person has none, never today', () => {
    expect(fillDocumentPlaceholders('[Start Date]', { company, person: { first_name: 'A' }, today })).toBe('[Start Date]');
  });

  it('falls back to the business and to the placeholders without data', () => {
    const empty = { company: {}, today };
    expect(fillDocumentPlaceholders('[Company Letterhead]', empty)).toBe('Company Name');
    expect(fillDocumentPlaceholders('[Company Address]', empty)).toBe('South Africa');
    expect(fillDocumentPlaceholders('[Contact Information] [Signatory Phone]', empty)).toBe(
      '[Contact Information] [Signatory Phone]',
    );
  });

  it('escapes inserted values in HTML bodies', () => {
    const hostile = { first_name: '<img src=x onerror=alert(1)>', last_name: '' };
    const html = fillDocumentPlaceholders('<p>[Employee First Name]</p><p>[Contact Information]</p>', {
      company: { email: 'a@b.co', phone: '1' },
      person: hostile,
      html: true,
      today,
    });
    expect(html).toBe('<p>&lt;img src=x onerror=alert(1)&gt;</p><p>a@b.co<br>1</p>');
  });
});

describe('letterTextToHtml', () => {
  it.each([
    ['Dear Thandi,\n\nWelcome aboard.', '<p>Dear Thandi,</p>\n<p>Welcome aboard.</p>'],
    ['Subject: Offer', '<p><strong>Subject: Offer</strong></p>'],
    ['---', '<hr>'],
    ['line one\nline two', '<p>line one<br>line two</p>'],
    ['**Terms** apply', '<p><strong>Terms</strong> apply</p>'],
    ['<script>alert(1)</script>', '<p>&lt;script&gt;alert(1)&lt;/script&gt;</p>'],
    ['\n\n  \n\n', ''],
  ])('%j', (text, html) => {
    expect(letterTextToHtml(text)).toBe(html);
  });
});

describe('generatedTextToHtml', () => {
  it.each([
    ['## Leave', '<h2>Leave</h2>'],
    ['#### Deep', '<h3>Deep</h3>'],
    ['***', '<hr>'],
    ['**bold** and *italic*', '<p><strong>bold</strong> and <em>italic</em></p>'],
    ['#NoSpace', '<p>#NoSpace</p>'],
    ['a <b onclick=x>', '<p>a &lt;b onclick=x&gt;</p>'],
  ])('%j', (text, html) => {
    expect(generatedTextToHtml(text)).toBe(html);
  });
});

describe('parseDetails', () => {
  it.each([
    ['{"notice_period": "30 days"}', { notice_period: '30 days' }],
    ['notice_period: 30 days', { notice_period: '30 days' }],
    ['working_hours: 08:00-17:00', { working_hours: '08:00-17:00' }],
    ['no colon here\n: nothing before\nkey: value', { key: 'value' }],
    ['[1, 2]', {}],
    ['', {}],
  ])('%j', (text, details) => {
    expect(parseDetails(text)).toEqual(details);
  });
});

describe('titleFromKey', () => {
  it.each([
    ['warning_letter', 'Warning Letter'],
    ['nda', 'NDA'],
    ['client_nda', 'Client NDA'],
  ])('%s -> %s', (key, title) => {
    expect(titleFromKey(key)).toBe(title);
  });
});
