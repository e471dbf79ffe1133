// Staff records through the UI: an identity number is checked when the employee is added; an
// employee with a payslip is terminated with a UIF status code and archived, the payslip still
// listed; leave beyond the balance is approved only after the view asks; all after a reload.
import { expectNoSeriousA11yViolations } from '../harness/a11y';
import { expect, test } from '../harness/fixtures';

test('check identity numbers, terminate and archive with payslips kept, ask before leave beyond the balance', async ({
  signedIn,
  service,
}) => {
  const { page, session } = signedIn;
  const token = session.tokens.access_token;
  const base = `/portfolios/${session.portfolio.id}`;

  // Add the employee: a mistyped identity number is refused with the reason, the right one saved.
  await page.goto('/payroll/employees/add');
  const fields: Record<string, string> = {
    'First Name': 'Thandi',
    'Last Name': 'Mokoena',
    Email: 'thandi@example.test',
    Phone: '+27825550101',
    Position: 'Clerk',
    Department: 'Finance',
    'Start Date': '2025-01-06',
    'Monthly Salary': '20000',
    'Employee ID (optional)': 'TM-1',
    'ID Number': '8501015800086',
  };
  for (const [label, value] of Object.entries(fields)) await page.getByLabel(label, { exact: true }).fill(value);
  await page.getByRole('button', { name: 'Save Employee' }).click();
  await expect(page.getByRole('alert')).toContainText('check digit is wrong');
  await page.getByLabel('ID Number', { exact: true }).fill('8501015800088');
  await page.getByRole('button', { name: 'Save Employee' }).click();
  await expect(page).toHaveURL(/\/payroll\/employees$/);
  await expect(page.getByRole('row', { name: /Thandi Mokoena/ })).toContainText('Clerk');

  // A processed run gives the employee a payslip.
  const run = await service.api.expectOk(
    'POST',
    `${base}/payroll/runs`,
    {
      pay_period_start: '2025-06-01',
      pay_period_end: '2025-06-30',
      payment_date: '2025-06-25',
    },
    token,
  );
  const runId = (run.data as { run: { id: number } }).run.id;
  await service.api.expectOk('POST', `${base}/payroll/runs/${runId}/process`, {}, token);

  await page.getByRole('button', { name: 'Actions for Thandi Mokoena' }).click();
  await page.getByRole('menuitem', { name: 'View Details' }).click();
  await expect(page.getByRole('heading', { name: 'Thandi Mokoena' })).toBeVisible();
  await page.getByRole('tab', { name: 'Payslips' }).click();
  const slip = page.getByRole('tabpanel').getByRole('row').nth(1);
  await expect(slip).toContainText(/17\s639,80/);

  // Terminate: resigned (UIF code 06), last day 31 July 2025.
  await page.getByRole('button', { name: 'Terminate' }).click();
  const dialog = page.getByRole('dialog');
  await dialog.getByRole('button', { name: 'Terminate' }).click();
  await expect(dialog.getByRole('alert')).toContainText('last day worked');
  await dialog.getByLabel('Last day worked').fill('2025-07-31');
  await dialog.getByLabel('UIF employment status').selectOption('06');
  await dialog.getByLabel('Reason').fill('Resigned to study further');
  await dialog.getByRole('button', { name: 'Terminate' }).click();
  await expect(dialog).toBeHidden();
  await expect(page.getByText('Archived', { exact: true })).toBeVisible();
  await page.getByRole('tab', { name: 'Overview' }).click();
  await expect(page.getByText('06 Resigned')).toBeVisible();
  await expectNoSeriousA11yViolations(page, 'terminated employee');

  await page.reload();
  await expect(page.getByText('06 Resigned')).toBeVisible();
  await expect(page.getByRole('button', { name: 'Terminate' })).toHaveCount(0);
  await page.getByRole('tab', { name: 'Payslips' }).click();
  await expect(page.getByRole('tabpanel').getByRole('row').nth(1)).toContainText(/17\s639,80/);

  // Archived, not current; it cannot be removed while its payslips are kept.
  await page.goto('/payroll/employees');
  await expect(page.getByRole('row', { name: /Thandi Mokoena/ })).toHaveCount(0);
  await page.getByRole('tab', { name: 'Archived' }).click();
  const archived = page.getByRole('row', { name: /Thandi Mokoena/ });
  await expect(archived).toContainText('terminated');
  await archived.getByRole('button', { name: 'Actions for Thandi Mokoena' }).click();
  await expect(page.getByRole('menuitem', { name: 'Remove' })).toHaveCount(0);
  await page.keyboard.press('Escape');
  await expectNoSeriousA11yViolations(page, 'archived employees');

  // The identity document is checked on edit too; a passport takes the date of birth.
  await archived.getByRole('button', { name: 'Actions for Thandi Mokoena' }).click();
  await page.getByRole('menuitem', { name: 'Edit Employee' }).click();
  const edit = page.getByRole('dialog');
  for (let step = 1; step < 4; step += 1) await edit.getByRole('button', { name: 'Next' }).click();
  await edit.getByLabel('ID Number').fill('8501015800086');
  await edit.getByRole('button', { name: 'Update Employee' }).click();
  await expect(edit.getByRole('alert')).toContainText('check digit is wrong');
  await edit.getByLabel('Identity Document').selectOption('passport');
  await edit.getByLabel('Passport Number').fill('A1234567');
  await edit.getByLabel('Date of Birth').fill('1985-01-01');
  await edit.getByRole('button', { name: 'Update Employee' }).click();
  await expect(edit).toBeHidden();

  // Leave beyond the balance: a colleague who started on 6 January 2025 has earned 0.62 days
  // of annual leave by the 20th; five days are asked for.
  await service.api.expectOk(
    'POST',
    `${base}/employees`,
    {
      employee_id: 'LB-1',
      first_name: 'Sipho',
      last_name: 'Dube',
      email: 'sipho@example.test',
      phone: '+27 82 555 0102',
      position: 'Driver',
      department: 'Operations',
      start_date: '2025-01-06',
      salary: 15000,
    },
    token,
  );
  await page.goto('/payroll/leave/types');
  await page.getByRole('button', { name: 'Add Type' }).click();
  const typeDialog = page.getByRole('dialog');
  await typeDialog.getByLabel('Name', { exact: true }).fill('Annual Leave');
  await typeDialog.getByLabel('Code', { exact: true }).fill('AL');
  await typeDialog.getByRole('button', { name: 'Create' }).click();
  await expect(typeDialog).toBeHidden();
  await expect(page.getByRole('row', { name: /Annual Leave/ })).toContainText('Annual leave');

  await page.goto('/payroll/employees');
  await page.getByRole('button', { name: 'Actions for Sipho Dube' }).click();
  await page.getByRole('menuitem', { name: 'View Details' }).click();
  await page.getByRole('tab', { name: 'Leave' }).click();
  await page.getByRole('button', { name: 'New Request' }).click();
  const request = page.getByRole('dialog');
  await request.getByLabel('Start').fill('2025-01-20');
  await request.getByLabel('End').fill('2025-01-24');
  await request.getByLabel('Leave Type *').selectOption({ label: 'Annual Leave (AL)' });
  await request.getByRole('button', { name: 'Submit' }).click();
  await expect(request).toBeHidden();
  const row = page.getByRole('row', { name: /Annual Leave/ });
  await row.getByRole('button', { name: 'Approve' }).click();
  const ask = page.getByRole('dialog', { name: 'Approve beyond the balance?' });
  await expect(ask).toContainText('only 0.62 are available');
  await ask.getByRole('button', { name: 'Cancel' }).click();
  await expect(row).toContainText('pending');
  await row.getByRole('button', { name: 'Approve' }).click();
  await ask.getByRole('button', { name: 'Approve anyway' }).click();
  await expect(ask).toBeHidden();
  await expect(row).toContainText('approved');
  await page.reload();
  await page.getByRole('tab', { name: 'Leave' }).click();
  await expect(page.getByRole('row', { name: /Annual Leave/ })).toContainText('approved');
  await expectNoSeriousA11yViolations(page, 'leave approved beyond the balance');

  // The same views in the dark theme (the frame keeps the theme under "clickup-theme").
  await page.evaluate(() => window.localStorage.setItem('clickup-theme', 'dark'));
  await page.reload();
  await expect(page.locator('html')).toHaveClass(/\bdark\b/);
  await page.getByRole('tab', { name: 'Leave' }).click();
  await expect(page.getByRole('row', { name: /Annual Leave/ })).toContainText('approved');
  await expectNoSeriousA11yViolations(page, 'leave (dark)');
  await page.goto('/payroll/employees');
  await page.getByRole('tab', { name: 'Archived' }).click();
  await expect(page.getByRole('row', { name: /Thandi Mokoena/ })).toBeVisible();
  await expectNoSeriousA11yViolations(page, 'archived employees (dark)');
  await page.getByRole('button', { name: 'Actions for Thandi Mokoena' }).click();
  await page.getByRole('menuitem', { name: 'View Details' }).click();
  await expect(page.getByText('06 Resigned')).toBeVisible();
  await expectNoSeriousA11yViolations(page, 'terminated employee (dark)');
  await page.getByRole('tab', { name: 'Records' }).click();
  await expect(page.getByText('A1234567').first()).toBeVisible();
});
