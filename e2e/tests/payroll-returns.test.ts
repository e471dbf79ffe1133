// Payroll tax returns through the UI: two monthly runs for a young employee who qualifies for
// the employment tax incentive and an older one who does not; the incentive on the run; each
// month's return finalised, one paid; the interim reconciliation; still there after a reload.
import { expectNoSeriousA11yViolations } from '../harness/a11y';
import { expect, test } from '../harness/fixtures';

/** A valid identity number born on `yymmdd`: the sequence, citizen and Luhn check digits. */
function idNumber(yymmdd: string, sequence: number): string {
  const digits = `${yymmdd}${String(5000 + sequence)}08`;
  let sum = 0;
  for (let i = 0; i < digits.length; i++) {
    let d = Number(digits[digits.length - 1 - i]);
    if (i % 2 === 0) d = d * 2 > 9 ? d * 2 - 9 : d * 2;
    sum += d;
  }
  return digits + String((10 - (sum % 10)) % 10);
}

test('ETI on the runs, EMP201 finalised and paid, EMP501 interim view', async ({ signedIn, service }) => {
  const { page, session } = signedIn;
  const token = session.tokens.access_token;
  const base = `/portfolios/${session.portfolio.id}`;
  const stamp = Date.now();
  // Born 10 June 2002, started 1 September 2025, R6 000 a month: 1 500 − ¾ × 500 = R1 125 a
  // month. Born 1985 at R30 000: no incentive, and PAYE enough to absorb it.
  const staff = [
    { number: 'ETI-1', first: 'Lerato', salary: 6000, id: idNumber('020610', 1) },
    { number: 'ETI-2', first: 'Johan', salary: 30000, id: idNumber('850101', 2) },
  ];
  for (const s of staff) {
    await service.api.expectOk(
      'POST',
      `${base}/employees`,
      {
        employee_id: s.number,
        first_name: s.first,
        last_name: 'Dlamini',
        email: `${s.number.toLowerCase()}-${stamp}@example.test`,
        phone: '+27 82 555 0101',
        position: 'Clerk',
        department: 'Finance',
        start_date: '2025-09-01',
        salary: s.salary,
        id_number: s.id,
        status: 'active',
      },
      token,
    );
  }
  for (const [start, end] of [
    ['2026-03-01', '2026-03-31'],
    ['2026-04-01', '2026-04-30'],
  ]) {
    await service.api.expectOk(
      'POST',
      `${base}/payroll/runs`,
      { pay_period_start: start, pay_period_end: end, payment_date: `${start.slice(0, 8)}25` },
      token,
    );
  }

  await page.goto('/payroll/runs');
  for (const number of ['PR-0001', 'PR-0002']) {
    const row = page.getByRole('row', { name: new RegExp(number) });
    await row.getByRole('button', { name: 'Process' }).click();
    await page.getByRole('dialog', { name: 'Process payroll run' }).getByRole('button', { name: 'Process' }).click();
    await expect(row).toContainText('processed');
    await expect(row).toContainText(/1\s125,00/);
  }

  await page.goto('/payroll/returns');
  await expect(page.getByRole('heading', { name: 'Tax returns', level: 1 })).toBeVisible();
  await expect(page.getByRole('row', { name: /April 2026/ })).toContainText('Not finalised');
  await expectNoSeriousA11yViolations(page, 'tax returns');

  for (const month of ['March 2026', 'April 2026']) {
    await page.goto('/payroll/returns');
    await page.getByRole('button', { name: `Open the return for ${month}` }).click();
    await expect(page.getByRole('heading', { name: `EMP201 — ${month}` })).toBeVisible();
    await expect(page.getByRole('row', { name: /^ETI used/ })).toContainText(/1\s125,00/);
    await page.getByRole('button', { name: 'Finalise' }).click();
    const confirm = page.getByRole('dialog', { name: 'Finalise return' });
    await confirm.getByRole('button', { name: 'Finalise' }).click();
    await expect(confirm).toBeHidden();
    await expect(page.getByText('Declared figures')).toBeVisible();
  }

  // April is open on screen: pay it in full (the amount offered is what is outstanding).
  await page.getByRole('button', { name: 'Record payment' }).click();
  const paying = page.getByRole('dialog', { name: 'Record payment' });
  await paying.getByLabel('Payment reference').fill('7123456789LC202604');
  await expectNoSeriousA11yViolations(page, 'record EMP201 payment');
  await paying.getByRole('button', { name: 'Record payment' }).click();
  await expect(paying).toBeHidden();
  await expect(page.getByRole('row', { name: /7123456789LC202604/ })).toBeVisible();
  await expect(page.getByText(/outstanding R\s0,00/)).toBeVisible();
  const downloading = page.waitForEvent('download');
  await page.getByRole('button', { name: 'Download CSV' }).click();
  expect((await downloading).suggestedFilename()).toBe('emp201-2026-04.csv');
  await expectNoSeriousA11yViolations(page, 'EMP201 detail');

  await page.goto('/payroll/returns/reconciliation');
  await page.getByLabel('Period').selectOption('interim');
  await page.getByLabel('Tax year').selectOption('2026');
  const march = page.getByRole('row', { name: /March 2026/ });
  await expect(march).toContainText('Yes');
  // March is declared but not paid: the reconciliation says so, and where.
  await expect(page.getByRole('list', { name: 'Differences' })).toContainText('Payment of 2026-03');
  await expect(page.getByRole('list', { name: 'Differences' })).not.toContainText('2026-04');
  await expectNoSeriousA11yViolations(page, 'EMP501 reconciliation');

  await page.reload();
  await page.getByLabel('Tax year').selectOption('2026');
  await expect(page.getByRole('row', { name: /April 2026/ })).toContainText('Yes');
  await expect(page.getByRole('list', { name: 'Differences' })).toContainText('Payment of 2026-03');
  await page.goto('/payroll/returns');
  await expect(page.getByRole('row', { name: /April 2026/ })).toContainText('Paid');
  await expect(page.getByRole('row', { name: /March 2026/ })).toContainText('Finalised');
});
