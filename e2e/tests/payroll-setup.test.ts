// Payroll set-up through the UI: pay item and leave types, an employee added and edited, an
// allowance, a deduction and an employer contribution with an override, leave over a weekend
// and a public holiday approved against an accrued balance, and overtime and a commission
// approved; all still there after a reload.
import type { Page } from '@playwright/test';
import { expectNoSeriousA11yViolations } from '../harness/a11y';
import { expect, test } from '../harness/fixtures';

const pad = (n: number) => String(n).padStart(2, '0');
const iso = (d: Date) => `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;

/** Six days ending on this year's Day of Reconciliation (16 December): a weekend always falls inside. */
function leaveWindow(year: number): {
  start: string;
  end: string;
  days: number;
} {
  const end = new Date(year, 11, 16);
  const start = new Date(year, 11, 11);
  let days = 0;
  for (let d = new Date(start); d <= end; d.setDate(d.getDate() + 1)) {
    const weekday = d.getDay();
    if (weekday !== 0 && weekday !== 6 && d.getDate() !== 16) days += 1;
  }
  return { start: iso(start), end: iso(end), days };
}

async function createType(
  page: Page,
  path: string,
  button: string,
  fill: Record<string, string>,
  select: Record<string, string> = {},
) {
  await page.goto(path);
  await page.getByRole('button', { name: button }).click();
  const dialog = page.getByRole('dialog');
  for (const [label, value] of Object.entries(select)) await dialog.getByLabel(label, { exact: true }).selectOption(value);
  for (const [label, value] of Object.entries(fill)) await dialog.getByLabel(label, { exact: true }).fill(value);
  await dialog.getByRole('button', { name: 'Create' }).click();
  await expect(dialog).toBeHidden();
  await expect(page.getByRole('row', { name: new RegExp(Object.values(fill)[0]) })).toBeVisible();
}

test('set up an employee with pay items, leave, overtime and commissions', async ({ signedIn }) => {
  const { page } = signedIn;
  const year = new Date().getFullYear();

  await createType(page, '/payroll/deductions', 'New Deduction', {
    Name: 'Medical aid',
    Value: '850',
  });
  await createType(page, '/payroll/allowances/types', 'New Allowance', {
    Name: 'Travel',
    Value: '1500',
  });
  await createType(
    page,
    '/payroll/employer-contributions',
    'New Type',
    { 'Name *': 'UIF', 'Value (%)': '1' },
    { Type: 'percent', Basis: 'gross' },
  );
  await createType(
    page,
    '/payroll/leave/types',
    'Add Type',
    {
      Name: 'Annual Leave',
      Code: 'al',
      'Days Per Year': '15',
      'Carry Over Limit (days)': '5',
    },
    { Accrual: 'yearly' },
  );
  await expect(page.getByRole('row', { name: /Annual Leave/ })).toContainText('AL');

  // A percentage above 100 is refused and nothing is saved.
  await page.goto('/payroll/deductions');
  await page.getByRole('button', { name: 'New Deduction' }).click();
  const refused = page.getByRole('dialog');
  await refused.getByLabel('Name', { exact: true }).fill('Too much');
  await refused.getByLabel('Type', { exact: true }).selectOption('percent');
  await refused.getByLabel('Value', { exact: true }).fill('100.5');
  await refused.getByRole('button', { name: 'Create' }).click();
  await expect(refused.getByRole('alert')).toContainText('Percent must be between 0 and 100');
  await page.keyboard.press('Escape');

  // Add the employee.
  await page.goto('/payroll/employees/add');
  const fields: Record<string, string> = {
    'First Name': 'Naledi',
    'Last Name': 'Mahlangu',
    Email: 'naledi@example.test',
    Phone: '+27825550101',
    Address: '4 Church Street, Pretoria',
    Position: 'Bookkeeper',
    Department: 'Finance',
    // Started last year, so the whole of this year's leave is allocated whatever today's date is.
    'Start Date': `${year - 1}-01-05`,
    'Monthly Salary': '20000',
    'Employee ID (optional)': 'NM-01',
  };
  for (const [label, value] of Object.entries(fields)) await page.getByLabel(label, { exact: true }).fill(value);
  await page.getByRole('button', { name: 'Save Employee' }).click();
  await expect(page).toHaveURL(/\/payroll\/employees$/);
  const row = page.getByRole('row', { name: /Naledi Mahlangu/ });
  await expect(row).toContainText('Bookkeeper');

  // Edit it: a new position and a tax number, kept after a reload.
  await row.getByRole('button', { name: 'Actions for Naledi Mahlangu' }).click();
  await page.getByRole('menuitem', { name: 'Edit Employee' }).click();
  const edit = page.getByRole('dialog');
  await edit.getByRole('button', { name: 'Next' }).click();
  await edit.getByLabel('Position/Job Title *').fill('Senior Bookkeeper');
  await edit.getByRole('button', { name: 'Next' }).click();
  await edit.getByRole('button', { name: 'Next' }).click();
  await edit.getByLabel('Tax Number').fill('0123456782');
  await edit.getByRole('button', { name: 'Update Employee' }).click();
  await expect(edit).toBeHidden();
  await page.reload();
  await expect(page.getByRole('row', { name: /Naledi Mahlangu/ })).toContainText('Senior Bookkeeper');

  await page.getByRole('button', { name: 'Actions for Naledi Mahlangu' }).click();
  await page.getByRole('menuitem', { name: 'View Details' }).click();
  await expect(page.getByRole('heading', { name: 'Naledi Mahlangu' })).toBeVisible();
  const detailsUrl = page.url();

  // An allowance, a deduction with its own value, a contribution with an override.
  await page.getByRole('tab', { name: 'Allowances' }).click();
  await page.getByRole('button', { name: 'Assign Allowance' }).click();
  let dialog = page.getByRole('dialog');
  await dialog.getByRole('button', { name: /Travel/ }).click();
  await dialog.getByRole('button', { name: 'Assign' }).click();
  await expect(dialog).toBeHidden();
  await expect(page.getByRole('row', { name: /Travel/ })).toBeVisible();

  await page.getByRole('tab', { name: 'Deductions' }).click();
  await page.getByRole('button', { name: 'Assign Deduction' }).click();
  dialog = page.getByRole('dialog');
  await dialog.getByRole('button', { name: /Medical aid/ }).click();
  await dialog.getByLabel('Value').fill('900');
  await dialog.getByRole('button', { name: 'Assign' }).click();
  await expect(dialog).toBeHidden();
  await expect(page.getByRole('row', { name: /Medical aid/ })).toContainText('900');

  await page.getByRole('tab', { name: 'Contributions' }).click();
  await page.getByRole('button', { name: 'Assign Contribution' }).click();
  dialog = page.getByRole('dialog');
  await dialog.getByRole('button', { name: /UIF/ }).click();
  await dialog.getByLabel('Override Type').selectOption('percent');
  await dialog.getByLabel('Override Value').fill('2');
  await dialog.getByRole('button', { name: 'Assign' }).click();
  await expect(dialog).toBeHidden();
  // 2 % of the gross: R20 000 salary and R1 500 travel.
  const contribution = page.getByRole('row', { name: /UIF/ });
  await expect(contribution).toContainText('2%');
  await expect(contribution).toContainText('430');

  // Leave is earned without an accrual run; request leave over a weekend and a public holiday.
  await page.goto(detailsUrl);
  await page.getByRole('tab', { name: 'Leave' }).click();
  // This type earns by month: 15 days × the months of this year so far ÷ 12, to the hundredth;
  // last year's 15 days, none taken, carry 5 into this year.
  const month = Number(
    new Intl.DateTimeFormat('en-CA', {
      timeZone: 'Africa/Johannesburg',
      month: 'numeric',
    }).format(new Date()),
  );
  const allocatedHundredths = Math.floor((1500 * month + 6) / 12);
  await expect(page.getByTestId('AL-Allocated')).toHaveText(String(allocatedHundredths / 100));
  await page.getByRole('button', { name: 'New Request' }).click();
  dialog = page.getByRole('dialog');
  const leave = leaveWindow(year);
  await dialog.getByLabel('Start').fill(leave.start);
  await dialog.getByLabel('End').fill(leave.end);
  await dialog.getByLabel('Leave Type *').selectOption({ label: 'Annual Leave (AL)' });
  await expect(dialog.getByTestId('leave-working-days')).toContainText(`Working days: ${leave.days}`);
  await dialog.getByRole('button', { name: 'Submit' }).click();
  await expect(dialog).toBeHidden();
  const request = page.getByRole('row', { name: /Annual Leave/ });
  await expect(request).toContainText(String(leave.days));
  await expect(request).toContainText('pending');
  await request.getByRole('button', { name: 'Approve' }).click();
  await expect(request).toContainText('approved');
  await expect(page.getByTestId('AL-Used')).toHaveText(String(leave.days));
  await expect(page.getByTestId('AL-Available')).toHaveText(String((allocatedHundredths + 500 - leave.days * 100) / 100));

  // Overtime and a commission, each approved.
  await page.getByRole('tab', { name: 'Overtime' }).click();
  await page.getByRole('button', { name: 'Log Overtime' }).click();
  dialog = page.getByRole('dialog');
  await dialog.getByLabel('Hours').fill('0');
  await dialog.getByRole('button', { name: 'Create' }).click();
  await expect(dialog.getByRole('alert')).toContainText('more than 0');
  await dialog.getByLabel('Hours').fill('2.5');
  await dialog.getByRole('button', { name: 'Create' }).click();
  await expect(dialog).toBeHidden();
  const overtime = page.getByRole('tabpanel').getByRole('row', { name: /2\.5/ });
  await overtime.getByRole('button', { name: 'Approve' }).click();
  await expect(overtime.getByRole('button', { name: 'Unapprove' })).toBeVisible();

  await page.getByRole('tab', { name: 'Commissions' }).click();
  await page.getByRole('button', { name: 'Log Commission' }).click();
  dialog = page.getByRole('dialog');
  await dialog.getByLabel('Amount').fill('1250');
  await dialog.getByLabel('Description').fill('December sales');
  await dialog.getByRole('button', { name: 'Create' }).click();
  await expect(dialog).toBeHidden();
  const commission = page.getByRole('row', { name: /December sales/ });
  await commission.getByRole('button', { name: 'Approve' }).click();
  await expect(commission).toContainText('approved');
  await expect(page.getByText('Approved total').locator('..')).toContainText('1');

  await expectNoSeriousA11yViolations(page, 'employee details, commissions');

  // Everything is still there after a reload.
  await page.reload();
  await page.getByRole('tab', { name: 'Leave' }).click();
  await expect(page.getByRole('row', { name: /Annual Leave/ })).toContainText('approved');
  await page.getByRole('tab', { name: 'Overtime' }).click();
  await expect(page.getByRole('tabpanel').getByRole('row', { name: /2\.5/ })).toContainText('Yes');
  await page.getByRole('tab', { name: 'Commissions' }).click();
  await expect(page.getByRole('row', { name: /December sales/ })).toContainText('approved');
  await page.getByRole('tab', { name: 'Records' }).click();
  await expect(page.getByText('0123456782').first()).toBeVisible();
  await expectNoSeriousA11yViolations(page, 'employee details, records');

  // The same view in the dark theme (the frame keeps the theme under "clickup-theme").
  await page.evaluate(() => window.localStorage.setItem('clickup-theme', 'dark'));
  await page.reload();
  await expect(page.locator('html')).toHaveClass(/\bdark\b/);
  for (const tab of ['Overview', 'Contributions', 'Leave']) {
    await page.getByRole('tab', { name: tab }).click();
    await expect(page.getByRole('tabpanel')).toBeVisible();
    await expectNoSeriousA11yViolations(page, `employee details, ${tab} (dark)`);
  }
});
