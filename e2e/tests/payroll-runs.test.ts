// Payroll runs through the UI: a run for a month created and processed once, the pending
// payslips, one payslip in both views with the same net pay, the printable payslip, its PDF,
// and "Send All" leaving one mail per payslip in the outbox; still there after a reload.
import { expect, test } from '../harness/fixtures';
import { readOutbox } from '../harness/outbox';

test('create and process a run, open, print, download and send its payslips', async ({ signedIn, service }) => {
  const { page, session } = signedIn;
  const token = session.tokens.access_token;
  const base = `/portfolios/${session.portfolio.id}`;
  const stamp = Date.now();
  const staff = [
    // Identity numbers are one per employee in a business: both under 65.
    { number: 'PAY-1', salary: 20000, email: `pay1-${stamp}@example.test`, first: 'Thandi', id: '8501015800088' },
    { number: 'PAY-2', salary: 30000, email: `pay2-${stamp}@example.test`, first: 'Sipho', id: '8001015009087' },
  ];
  for (const s of staff) {
    await service.api.expectOk(
      'POST',
      `${base}/employees`,
      {
        employee_id: s.number,
        first_name: s.first,
        last_name: 'Mokoena',
        email: s.email,
        phone: '+27 82 555 0101',
        position: 'Clerk',
        department: 'Finance',
        start_date: '2024-01-15',
        salary: s.salary,
        id_number: s.id,
        status: 'active',
      },
      token,
    );
  }

  await page.goto('/payroll/runs/create');
  await expect(page.getByRole('heading', { name: 'Create Payroll Run', level: 1 })).toBeVisible();
  await page.getByLabel('Pay Period Start').fill('2025-06-01');
  await page.getByLabel('Pay Period End').fill('2025-05-31');
  await page.getByRole('button', { name: 'Create Run' }).click();
  await expect(page.getByText('Pay period end must be after start')).toBeVisible();
  await page.getByLabel('Pay Period End').fill('2025-06-30');
  await page.getByLabel('Payment Date').fill('2025-06-25');
  await page.getByRole('button', { name: 'Create Run' }).click();
  await expect(page).toHaveURL(/\/payroll\/runs$/);

  const row = page.getByRole('row', { name: /PR-0001/ });
  await expect(row).toContainText('draft');
  await row.getByRole('button', { name: 'Process' }).click();
  const confirm = page.getByRole('dialog', { name: 'Process payroll run' });
  await confirm.getByRole('button', { name: 'Process' }).click();
  await expect(page.getByText('Run #PR-0001 processed successfully.')).toBeVisible();
  await expect(row).toContainText('processed');
  await expect(row).toContainText(/50\s000,00/);
  await expect(row.getByRole('button', { name: 'Process' })).toHaveCount(0);
  await page.reload();
  await expect(page.getByRole('row', { name: /PR-0001/ })).toContainText('processed');

  // Pending payslips, then one of them in both views: the worked check's net pay of R17 639.80.
  await page.goto('/payroll/payslips/pending');
  await expect(page.getByRole('row', { name: /Thandi Mokoena/ })).toBeVisible();
  await expect(page.getByRole('row', { name: /Sipho Mokoena/ })).toBeVisible();

  await page.goto('/payroll/employee/PAY-1/payslips');
  const slip = page.getByRole('row', { name: /PR-0001/ });
  await expect(slip).toContainText(/17\s639,80/);
  const downloading = page.waitForEvent('download');
  await slip.getByRole('button', { name: 'PDF' }).click();
  const download = await downloading;
  expect(download.suggestedFilename()).toBe('payslip-PAY-1-PR-0001.pdf');

  await slip.getByRole('button', { name: 'Open Payslip' }).click();
  await expect(page.getByRole('heading', { name: 'Payslip Details' })).toBeVisible();
  await expect(page.getByTestId('net-pay')).toHaveText(/17\s639,80/);
  await expect(page.getByRole('row', { name: /PAYE/ })).toContainText(/2\s183,08/);
  await expect(page.getByRole('row', { name: /^UIF R/ })).toContainText(/177,12/);

  await page.goto('/payroll/payslip/PAY-1/PR-0001');
  await expect(page.locator('[data-figure="Net Pay"]')).toHaveText(/17\s639,80/);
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
  await expect(printed.locator('h1')).toContainText('Payslip');
  await expect(printed.locator('body')).toContainText(/17\s639,80/);
  await printed.close();

  // "Send All": one mail per payslip, and the queue is empty afterwards, also after a reload.
  await page.goto('/payroll/payslips/pending');
  await page.getByRole('button', { name: 'Send All' }).click();
  await expect(page.getByText('2 queued, 0 failed.')).toBeVisible();
  await expect(page.getByText('No pending payslips found')).toBeVisible();
  await page.reload();
  await expect(page.getByText('No pending payslips found')).toBeVisible();
  const mails = readOutbox(service.dataDir);
  for (const s of staff) expect(mails.filter((m) => (m.headers.to ?? '').includes(s.email))).toHaveLength(1);
});
