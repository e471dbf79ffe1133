import { describe, expect, it } from 'vitest';
import {
  filterPayslips,
  findEmployeePayslip,
  formatPeriod,
  payslipFigures,
  pdfFileName,
  readPayslipRows,
  sendInSequence,
  wasSent,
} from './payslipRules';
import { payslipDocument } from './payslipDocument';

// As the service returns a processed payslip: PAYE and UIF are deduction lines, a 10 % allowance
// carries its computed amount.
const served = {
  id: 7,
  run_number: 'PR-0001',
  payslip_number: 'PR-0001-EMP-0001',
  employee_id: 'EMP-0001',
  first_name: 'Thandi',
  last_name: '<Nkosi>',
  payment_date: '2025-03-25',
  period_start: '2025-03-01',
  period_end: '2025-03-31',
  basic_salary: 20000,
  total_allowances: 2000,
  overtime_amount: 0,
  gross_salary: 22000,
  totals: { gross: 22000, deductions: 2968.3, net: 19031.7 },
  allowances: [{ name: 'Travel', type: 'percent', basis: 'basic', value: 10, amount: 2000 }],
  deductions: [
    { name: 'PAYE', type: 'fixed', basis: 'gross', value: 2751.3, amount: 2751.3 },
    { name: 'UIF', type: 'fixed', basis: 'gross', value: 177.12, amount: 177.12 },
    { name: 'Union', type: 'percent', basis: 'gross', value: 0.18, amount: 39.88 },
  ],
  employer_contributions: {
    lines: [{ name: 'UIF (employer)', type: 'fixed', basis: 'gross', value: 177.12, amount: 177.12 }],
    total: 177.12,
  },
};

describe('payslip figures', () => {
  it('are the service totals and line amounts, with percent allowances at their amount', () => {
    const f = payslipFigures(served);
    expect([f.gross, f.totalDeductions, f.net]).toEqual([22000, 2968.3, 19031.7]);
    expect(f.deductions.map((d) => [d.name, d.amount])).toEqual([
      ['PAYE', 2751.3],
      ['UIF', 177.12],
      ['Union', 39.88],
    ]);
    expect(f.earnings).toEqual([
      { label: 'Basic Salary', amount: 20000 },
      { label: 'Travel', amount: 2000 },
    ]);
    expect(f.contributionsTotal).toBe(177.12);
  });

  it('work out a percent line of basis gross only when the service gave no amount', () => {
    const f = payslipFigures({
      gross_salary: 20000,
      basic_salary: 15000,
      deductions: [{ name: 'Fund', type: 'percent', basis: 'gross', value: 10 }],
    });
    expect(f.deductions[0].amount).toBe(2000);
    expect(f.totalDeductions).toBe(2000);
    expect(f.net).toBe(18000);
  });

  it('print the same net pay in the printable document, with every value escaped', () => {
    const html = payslipDocument(served, { name: 'Acme & Sons' }, null, '');
    expect(html).toContain('R\u00a019\u00a0031,70');
    expect(html).toContain('Acme &amp; Sons Payslip');
    expect(html).toContain('&lt;Nkosi&gt;');
    expect(html).not.toContain('<Nkosi>');
    expect(html).toContain('PAYE');
  });
});

describe('payslip lists', () => {
  const rows = [
    { id: 1, employee_name: 'Thandi Nkosi', run_number: 'PR-0001', payment_date: '2025-03-25', net_salary: 18000 },
    { id: 2, first_name: 'Sipho', last_name: 'Dlamini', payroll_run_id: 9, pay_date: '2025-04-25', total_net: 9100.5 },
  ];

  it('read rows under any of their keys', () => {
    expect(readPayslipRows({ success: true, message: 'ok', data: { payslips: rows } })).toHaveLength(2);
    expect(readPayslipRows({ success: true, message: { drafts: rows } })).toHaveLength(2);
    expect(readPayslipRows({ success: true })).toEqual([]);
  });

  it.each([
    ['sipho', [2]],
    ['pr-0001', [1]],
    ['2025-04', [2]],
    ['9100.5', [2]],
    ['  ', [1, 2]],
  ])('filter %j keeps %j', (text, ids) => expect(filterPayslips(rows, text).map((r) => r.id)).toEqual(ids));

  it('name the PDF after employee and run, with "run" when there is none', () => {
    expect(pdfFileName({ id: 3, employee_id: 'EMP-1', run_number: 'PR-0002' }, 'key')).toBe('payslip-EMP-1-PR-0002.pdf');
    expect(pdfFileName({ id: 3 }, 'EMP-9')).toBe('payslip-EMP-9-run.pdf');
  });

  it("resolve an address only among the employee's own payslips", () => {
    const own = [{ id: 11, run_number: 'PR-0003', payslip_number: 'PR-0003-EMP-1' }];
    expect(findEmployeePayslip(own, 'PR-0003')?.id).toBe(11);
    expect(findEmployeePayslip(own, '11')?.id).toBe(11);
    // Digits that are another employee's payslip id find nothing here.
    expect(findEmployeePayslip(own, '12')).toBeNull();
  });
});

describe('sending', () => {
  it('counts as sent only what the service confirms', () => {
    expect(wasSent({ success: true })).toBe(true);
    expect(wasSent({})).toBe(false);
    expect(wasSent({ success: false })).toBe(false);
  });

  it('sends every row in order, one at a time, and counts failures without stopping', async () => {
    const order: number[] = [];
    let inFlight = 0;
    const result = await sendInSequence([{ id: 1 }, { id: 2 }, { id: 3 }], async (row) => {
      inFlight += 1;
      expect(inFlight).toBe(1);
      order.push(Number(row.id));
      await new Promise((r) => setTimeout(r, 1));
      inFlight -= 1;
      if (row.id === 2) throw new Error('refused');
      return { success: true };
    });
    expect(order).toEqual([1, 2, 3]);
    expect(result).toEqual({ queued: 2, failed: 1 });
  });
});

describe('payslip period', () => {
  it.each([
    ['2025-03-01', '2025-03-31', '01–31 Mar 2025'],
    ['2025-03-15', '2025-04-14', '15 Mar 2025 — 14 Apr 2025'],
    ['2025-03-15', '', '15 Mar 2025'],
  ])('%s to %s is %s', (s, e, text) => expect(formatPeriod(s, e)).toBe(text));
});
