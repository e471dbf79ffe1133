// Paying one employee correctly through the UI: an employee added with a valid ID and medical
// aid with two dependants, a pension fund deduction type, overtime and a commission; a run
// processed once; the payslip's PAYE, UIF, medical credit and net pay on screen, in print and in
// the PDF; a second run for the same period refused; all still there after a reload.
import { execFileSync } from 'node:child_process';
import { expectNoSeriousA11yViolations } from '../harness/a11y';
import { expect, test } from '../harness/fixtures';

// November 2026 (the 2026/27 table), R30 000 a month, 41 years old, three medical members:
//   overtime 10 h at x1.5: 30 000 × 12 ÷ 2 340 × 1.5 × 10 = R2 307.69; commission R2 000;
//   gross 34 307.69; pension R1 500 → taxable (34 307.69 − 1 500) × 12 = 393 692.28 a year;
//   tax 79 998 + 31 % × 10 592.28 = 83 281.61, less 17 820 = 65 461.61 → 5 455.13 a month;
//   credit 376 + 376 + 254 = 1 006.00 → PAYE 4 449.13; UIF 177.12 (the ceiling);
//   net 34 307.69 − 4 449.13 − 177.12 − 1 500 = 28 181.44.
// The PDF writes amounts with a decimal point, the views with a comma.
const PAYE = /4\s449[,.]13/;
const UIF = /177[,.]12/;
const CREDIT = /1\s006[,.]00/;
const NET = /28\s181[,.]44/;

test('pay an employee with medical aid, a pension fund, overtime and commission, once', async ({ signedIn, service }) => {
  test.setTimeout(120_000);
  const { page, session } = signedIn;
  const token = session.tokens.access_token;
  const base = `/portfolios/${session.portfolio.id}`;

  // The employee, through the form, with the pay section filled in.
  await page.goto('/payroll/employees/add');
  const fields: Record<string, string> = {
    'First Name': 'Lerato',
    'Last Name': 'Dube',
    Email: 'lerato@example.test',
    Phone: '+27 82 555 0199',
    Position: 'Driver',
    Department: 'Logistics',
    'Start Date': '2024-01-15',
    'Monthly Salary': '30000',
    'Employee ID (optional)': 'LD-1',
    'Tax Number': '0123456782',
    'ID Number': '8501015800088',
  };
  for (const [label, value] of Object.entries(fields)) await page.getByLabel(label, { exact: true }).fill(value);
  await page.getByLabel('Pay frequency').selectOption('monthly');
  await page.getByLabel('On a medical scheme (main member)').check();
  await page.getByLabel('Dependants on the scheme').fill('2');
  await expectNoSeriousA11yViolations(page, 'add employee with the pay section');
  await page.getByRole('button', { name: 'Save Employee' }).click();
  await expect(page).toHaveURL(/\/payroll\/employees$/);
  const listed = (await service.api.expectOk('GET', `${base}/employees`, undefined, token)) as {
    data: { employees: { id: number; employee_id: string }[] };
  };
  const employee = listed.data.employees.find((e) => e.employee_id === 'LD-1')!;
  expect(employee, JSON.stringify(listed.data.employees)).toBeTruthy();
  const profile = (await service.api.expectOk('GET', `${base}/employees/LD-1/tax-profile`, undefined, token)) as {
    data: { medical_aid_members: number };
  };
  expect(profile.data.medical_aid_members).toBe(3);

  // A pension fund deduction type: its kind gives the retirement relief, whatever its name.
  await page.goto('/payroll/deductions');
  await page.getByRole('button', { name: 'New Deduction' }).click();
  const dialog = page.getByRole('dialog');
  await dialog.getByLabel('Name', { exact: true }).fill('Fund contribution');
  await dialog.getByLabel('Kind (decides the tax treatment)').selectOption('pension_fund');
  await dialog.getByLabel('Value', { exact: true }).fill('1500');
  await dialog.getByRole('button', { name: 'Create' }).click();
  await expect(dialog).toBeHidden();
  await page.reload();
  await expect(page.getByRole('row', { name: /Fund contribution/ })).toContainText('Pension fund');
  const types = (await service.api.expectOk('GET', `${base}/deductions/types`, undefined, token)) as {
    data: { items: { id: number; name: string }[] };
  };
  const fund = types.data.items.find((t) => t.name === 'Fund contribution')!;
  await service.api.expectOk('POST', `${base}/employees/LD-1/deductions`, { deduction_type_id: fund.id }, token);
  await service.api.expectOk(
    'POST',
    `${base}/employees/LD-1/overtime`,
    {
      date: '2026-11-10',
      hours: 10,
      rate_mode: 'multiplier',
      rate_value: 1.5,
      approved: true,
    },
    token,
  );
  await service.api.expectOk(
    'POST',
    `${base}/employees/LD-1/commissions`,
    {
      date: '2026-11-12',
      amount: 2000,
      status: 'approved',
      description: 'November sales',
    },
    token,
  );

  // The run, processed once.
  const createRun = async () => {
    await page.goto('/payroll/runs/create');
    await page.getByLabel('Pay Period Start').fill('2026-11-01');
    await page.getByLabel('Pay Period End').fill('2026-11-30');
    await page.getByLabel('Payment Date').fill('2026-11-25');
    await page.getByLabel('Pay frequency').selectOption('monthly');
    await page.getByRole('button', { name: 'Create Run' }).click();
    await expect(page).toHaveURL(/\/payroll\/runs$/);
  };
  await createRun();
  const first = page.getByRole('row', { name: /PR-0001/ });
  await first.getByRole('button', { name: 'Process' }).click();
  await page.getByRole('dialog', { name: 'Process payroll run' }).getByRole('button', { name: 'Process' }).click();
  await expect(page.getByText('Run #PR-0001 processed successfully.')).toBeVisible();
  await expect(first).toContainText('2026/27');

  // A second run for the same period is refused, and stays a draft.
  await createRun();
  const second = page.getByRole('row', { name: /PR-0002/ });
  await second.getByRole('button', { name: 'Process' }).click();
  const confirm = page.getByRole('dialog', { name: 'Process payroll run' });
  await confirm.getByRole('button', { name: 'Process' }).click();
  await expect(confirm).toContainText('Already paid for this period');
  await confirm.getByRole('button', { name: 'Cancel' }).click();
  await page.reload();
  await expect(page.getByRole('row', { name: /PR-0002/ })).toContainText('draft');
  await expect(page.getByRole('row', { name: /PR-0001/ })).toContainText('processed');

  // On screen.
  const slips = (await service.api.expectOk('GET', `${base}/employees/LD-1/payslips`, undefined, token)) as {
    data: { payslips: { id: number }[] };
  };
  expect(slips.data.payslips).toHaveLength(1);
  const slipId = slips.data.payslips[0].id;
  await page.goto(`/payroll/payslip/details/${employee.id}/${slipId}`);
  await expect(page.getByRole('heading', { name: 'Payslip Details' })).toBeVisible();
  await expect(page.getByTestId('net-pay')).toHaveText(NET);
  await expect(page.getByRole('row', { name: /PAYE/ })).toContainText(PAYE);
  await expect(page.getByRole('row', { name: /^UIF R/ })).toContainText(UIF);
  await expect(page.locator('[data-figure="Medical credit"]')).toContainText(CREDIT);
  await expect(page.getByText('Occupation: Driver')).toBeVisible();
  await expect(page.getByText('ID number: 8501015800088')).toBeVisible();
  await expect(page.getByText(/Overtime 2026-11-10 \(10\.00 h at 230\.77 an hour\)/)).toBeVisible();
  await expectNoSeriousA11yViolations(page, 'payslip details');
  await page.reload();
  await expect(page.getByTestId('net-pay')).toHaveText(NET);

  // In print.
  await page.goto('/payroll/payslip/LD-1/PR-0001');
  await expect(page.locator('[data-figure="Net Pay"]')).toHaveText(NET);
  await page.evaluate(() => {
    // The print dialog would block the page under test; the document is what is checked.
    const open = window.open.bind(window);
    window.open = (...args) => {
      const win = open(...args);
      if (win) win.print = () => undefined;
      return win;
    };
  });
  const printing = page.context().waitForEvent('page');
  await page.getByRole('button', { name: 'Print' }).click();
  const printed = await printing;
  const body = printed.locator('body');
  await expect(body).toContainText(NET);
  await expect(body).toContainText(PAYE);
  await expect(body).toContainText(CREDIT);
  await expect(body).toContainText('Occupation: Driver');
  await printed.close();

  // In the PDF.
  await page.goto('/payroll/employee/LD-1/payslips');
  const downloading = page.waitForEvent('download');
  await page
    .getByRole('row', { name: /PR-0001/ })
    .getByRole('button', { name: 'PDF' })
    .click();
  const file = test.info().outputPath('payslip.pdf');
  await (await downloading).saveAs(file);
  const text = execFileSync('pdftotext', ['-layout', file, '-'], {
    encoding: 'utf8',
  });
  for (const figure of [NET, PAYE, UIF, CREDIT]) expect(text).toMatch(figure);
  expect(text).toContain('Occupation: Driver');
  expect(text).toContain('ID number: 8501015800088');

  // Reversing the run keeps it and its payslip, adds a reversing run, and lets the waiting run pay.
  await page.goto('/payroll/runs');
  await page.getByRole('button', { name: 'Reverse run PR-0001' }).click();
  const reversing = page.getByRole('dialog', { name: 'Reverse payroll run' });
  await expectNoSeriousA11yViolations(page, 'reverse run dialog');
  await reversing.getByLabel('Reason').fill('Pension captured on the wrong fund');
  await reversing.getByRole('button', { name: 'Reverse run' }).click();
  await expect(reversing).toBeHidden();
  await page.reload();
  const reversal = page.getByRole('row', { name: /PR-0001-REV/ });
  await expect(reversal).toContainText('Reversal');
  await expect(reversal).toContainText(/-R\s34\s307,69/);
  await expect(page.getByRole('row', { name: /PR-0001 / })).toContainText('reversed');
  await page
    .getByRole('row', { name: /PR-0002/ })
    .getByRole('button', { name: 'Process' })
    .click();
  await page.getByRole('dialog', { name: 'Process payroll run' }).getByRole('button', { name: 'Process' }).click();
  await expect(page.getByText('Run #PR-0002 processed successfully.')).toBeVisible();
  const kept = (await service.api.expectOk('GET', `${base}/employees/LD-1/payslips`, undefined, token)) as {
    data: { payslips: unknown[] };
  };
  expect(kept.data.payslips).toHaveLength(3);
});

// April 2026 has 22 weekdays, three of them public holidays (3rd, 6th, 27th): an hourly
// employee at R100 who worked 140 hours is paid 140 + 24 holiday hours = R16 400; 196 800 a year
// × 18 % − 17 820 = 17 604 → PAYE 1 467.00; UIF 164.00.
test('enter the hours of an hourly employee on a run and pay public holidays', async ({ signedIn, service }) => {
  const { page, session } = signedIn;
  const token = session.tokens.access_token;
  const base = `/portfolios/${session.portfolio.id}`;
  await service.api.expectOk(
    'POST',
    `${base}/employees`,
    {
      employee_id: 'HR-1',
      first_name: 'Sizwe',
      last_name: 'Khumalo',
      email: 'sizwe@example.test',
      phone: '+27 82 555 0123',
      position: 'Packer',
      department: 'Warehouse',
      start_date: '2024-01-15',
      salary_type: 'hourly',
      hourly_rate: 100,
      id_number: '8501015800088',
    },
    token,
  );
  await page.goto('/payroll/runs/create');
  await page.getByLabel('Pay Period Start').fill('2026-04-01');
  await page.getByLabel('Pay Period End').fill('2026-04-30');
  await page.getByLabel('Payment Date').fill('2026-04-25');
  await page.getByRole('button', { name: 'Create Run' }).click();
  await expect(page).toHaveURL(/\/payroll\/runs$/);

  await page.getByRole('button', { name: 'Hours for run PR-0001' }).click();
  const dialog = page.getByRole('dialog', { name: /Hours worked/ });
  const hours = dialog.getByLabel('Sizwe Khumalo (HR-1)');
  await expect(hours).toHaveAttribute('placeholder', '152.00 normal hours');
  await expectNoSeriousA11yViolations(page, 'run hours dialog');
  await hours.fill('140');
  await dialog.getByRole('button', { name: 'Save hours' }).click();
  await expect(dialog).toBeHidden();
  await page.reload();
  await page.getByRole('button', { name: 'Hours for run PR-0001' }).click();
  await expect(page.getByRole('dialog', { name: /Hours worked/ }).getByLabel('Sizwe Khumalo (HR-1)')).toHaveValue('140.00');
  await page.keyboard.press('Escape');

  await page
    .getByRole('row', { name: /PR-0001/ })
    .getByRole('button', { name: 'Process' })
    .click();
  await page.getByRole('dialog', { name: 'Process payroll run' }).getByRole('button', { name: 'Process' }).click();
  await expect(page.getByText('Run #PR-0001 processed successfully.')).toBeVisible();

  await page.goto('/payroll/payslip/HR-1/PR-0001');
  const earnings = page.getByRole('table', { name: 'Earnings' });
  await expect(earnings).toContainText('Hours worked (140.00 h at 100.00 an hour)');
  await expect(earnings).toContainText('Public holiday pay (24.00 h at 100.00 an hour) – 3 days');
  await expect(page.locator('[data-figure="Gross Pay"]')).toHaveText(/16\s400,00/);
  await expect(page.getByRole('row', { name: /PAYE/ })).toContainText(/1\s467,00/);
  await expect(page.getByRole('row', { name: /^UIF R/ })).toContainText(/164,00/);
});
