// A policy issued to every employee at once: each gets their own copy with their name filled
// in and their link mailed; the report shows who acknowledged and who did not, after a reload.
import { expectNoSeriousA11yViolations } from '../harness/a11y';
import { expect, test } from '../harness/fixtures';
import { findLink, waitForMail } from '../harness/outbox';

test('issue a policy to every employee and see who acknowledged it', async ({ signedIn, service, browser }) => {
  const { page, session } = signedIn;
  const portfolioId = String(session.portfolio.id);
  const token = session.tokens.access_token;
  const stamp = Date.now();
  const people = [
    {
      first_name: 'Thandi',
      last_name: 'Mokoena',
      email: `thandi.${stamp}@example.test`,
    },
    {
      first_name: 'Sipho',
      last_name: 'Dlamini',
      email: `sipho.${stamp}@example.test`,
    },
  ];
  for (const person of people)
    await service.api.expectOk(
      'POST',
      `/portfolios/${portfolioId}/employees`,
      {
        ...person,
        phone: '0821234567',
        position: 'Clerk',
        department: 'Ops',
        start_date: '2026-02-01',
      },
      token,
    );

  await page.goto('/hr/documentation');
  await page.getByRole('tab', { name: 'Issued to Many' }).click();
  await expect(page.getByText('No policies issued to many employees yet')).toBeVisible();
  await page.getByRole('button', { name: 'Issue Policy to Employees' }).click();
  const dialog = page.getByRole('dialog', {
    name: 'Issue Policy to Employees',
  });
  await dialog.getByLabel('Title *').fill('Remote Work Policy');
  await dialog.getByRole('textbox', { name: 'Policy content' }).click();
  await page.keyboard.type('This policy applies to ');
  await dialog.getByRole('combobox', { name: 'Insert placeholder' }).selectOption('[Employee First Name]');
  await expectNoSeriousA11yViolations(page, 'issue policy to employees');
  await dialog.getByRole('button', { name: 'Issue Policy' }).click();
  const report = page.getByRole('dialog', {
    name: 'Acknowledgements: Remote Work Policy',
  });
  await expect(report).toContainText('0 of 2 acknowledged, 2 outstanding');
  await report.getByRole('button', { name: 'Close' }).last().click();

  // Thandi acknowledges her own copy, signed out.
  const link = findLink((await waitForMail(service.dataDir, people[0].email)).text, '/acknowledge?token=');
  const stranger = await browser.newContext();
  const employee = await stranger.newPage();
  await employee.goto(link);
  await expect(employee.getByText('This policy applies to Thandi')).toBeVisible();
  await employee.getByRole('button', { name: 'I acknowledge' }).click();
  await expect(employee.getByText(/^Thank you\. Your acknowledgement was recorded on /)).toBeVisible();
  await stranger.close();

  await page.reload();
  await page.getByRole('tab', { name: 'Issued to Many' }).click();
  const row = page.getByRole('row', { name: /Remote Work Policy/ });
  await expect(row).toContainText('1 of 2');
  await row.getByRole('button', { name: 'View report for Remote Work Policy' }).click();
  const again = page.getByRole('dialog', {
    name: 'Acknowledgements: Remote Work Policy',
  });
  await expect(again.getByRole('row', { name: /Thandi Mokoena/ })).toContainText('Acknowledged');
  await expect(again.getByRole('row', { name: /Sipho Dlamini/ })).toContainText('Not yet');
  await expectNoSeriousA11yViolations(page, 'acknowledgement report');
});
