// Documents post to the books: the posting settings set up through the UI (missing accounts
// created, the cut-over confirmed), then an invoice of 1 000 + 15 % VAT paid in full and a
// processed payroll run show in the trial balance, and the control accounts agree.
import { expectNoSeriousA11yViolations } from "../harness/a11y";
import { expect, test } from "../harness/fixtures";

test("documents post to the trial balance from the confirmed cut-over", async ({
  signedIn,
  service,
}) => {
  test.setTimeout(120_000);
  const { page, session } = signedIn;
  const token = session.tokens.access_token;
  const base = `/portfolios/${session.portfolio.id}`;

  await page.goto("/bookkeeping/posting-settings");
  await expect(
    page.getByRole("heading", { name: "Posting settings", level: 1 }),
  ).toBeVisible();
  await expect(page.getByText(/Nothing posts yet/)).toBeVisible();
  await page.getByRole("button", { name: "Create missing accounts" }).click();
  await expect(page.getByText(/Created \d+ accounts\./)).toBeVisible();
  await expect(
    page.getByRole("button", { name: "Create missing accounts" }),
  ).toBeHidden();
  await page.getByRole("button", { name: "Confirm cut-over" }).click();
  await expect(page.getByText("Posting settings saved.")).toBeVisible();
  await expect(
    page.getByText(/Documents dated from .* post to the ledger\./),
  ).toBeVisible();
  await expectNoSeriousA11yViolations(page, "posting settings");
  await page.reload();
  await expect(
    page.getByText(/Documents dated from .* post to the ledger\./),
  ).toBeVisible();

  // The documents themselves, dated today (the business's Johannesburg date).
  const today = new Intl.DateTimeFormat("en-CA", {
    timeZone: "Africa/Johannesburg",
  }).format(new Date());
  const client = await service.api.expectOk(
    "POST",
    `${base}/clients`,
    { first_name: "Thandi", email: "t@example.test" },
    token,
  );
  const clientId = (client.data as { client: { id: number } }).client.id;
  const created = await service.api.expectOk(
    "POST",
    `${base}/invoices`,
    {
      client_id: clientId,
      invoice_number: "INV-100",
      status: "sent",
      issue_date: today,
      due_date: today,
      tax_rate: 15,
      items: [
        { description: "Consulting", quantity: 1, unit_price: "1000.00" },
      ],
    },
    token,
  );
  const invoiceId = (created.data as { invoice: { id: number } }).invoice.id;
  await service.api.expectOk(
    "POST",
    `${base}/invoices/${invoiceId}/record-payment`,
    { amount: "1150.00", payment_date: today, payment_method: "eft" },
    token,
  );
  await service.api.expectOk(
    "POST",
    `${base}/employees`,
    {
      employee_id: "E1",
      first_name: "Sipho",
      last_name: "Dlamini",
      email: "e1@example.test",
      phone: "+27 82 555 0101",
      position: "Clerk",
      department: "Finance",
      start_date: "2024-01-15",
      salary: 20000,
      id_number: "8501015800088",
      status: "active",
    },
    token,
  );
  const run = await service.api.expectOk(
    "POST",
    `${base}/payroll/runs`,
    {
      pay_period_start: `${today.slice(0, 8)}01`,
      pay_period_end: today,
      payment_date: today,
    },
    token,
  );
  const runId = (run.data as { run: { id: number } }).run.id;
  await service.api.expectOk(
    "POST",
    `${base}/payroll/runs/${runId}/process`,
    {},
    token,
  );

  await page.goto("/bookkeeping/trial-balance");
  await expect(page.getByTestId("trial-status")).toHaveText("Balanced");
  const rows = page.getByTestId("trial-row");
  await expect(rows.filter({ hasText: "Bank Account" })).toContainText(
    /1\s150,00/,
  );
  await expect(rows.filter({ hasText: "Sales Revenue" })).toContainText(
    /1\s000,00/,
  );
  await expect(rows.filter({ hasText: "VAT Output" })).toContainText(/150,00/);
  await expect(
    rows.filter({ hasText: "Salaries And Wages Expense" }),
  ).toContainText(/20\s000,00/);
  await expect(rows.filter({ hasText: "PAYE Payable" })).toBeVisible();
  await expect(rows.filter({ hasText: "UIF Payable" })).toBeVisible();
  await expect(rows.filter({ hasText: "Net Salaries Payable" })).toBeVisible();
  await expect(rows.filter({ hasText: "Accounts Receivable" })).toHaveCount(0);

  await page.goto("/bookkeeping");
  await expect(
    page.getByText(/Accounts receivable: .*agrees with its documents/),
  ).toBeVisible();
  await expect(
    page.getByText(/Payroll liabilities: .*agrees with its documents/),
  ).toBeVisible();
});

test("a payment gateway clears through the account chosen for it", async ({
  signedIn,
  service,
}) => {
  const { page, session } = signedIn;
  const token = session.tokens.access_token;
  const base = `/portfolios/${session.portfolio.id}`;
  await service.api.expectOk(
    "POST",
    `${base}/payment-gateways`,
    { gateway_type: "test", gateway_name: "Shop Gateway", is_active: true },
    token,
  );
  await service.api.expectOk(
    "POST",
    `${base}/bookkeeping/accounts`,
    {
      account_code: "1026",
      account_name: "Shop Gateway Clearing",
      account_type: "asset",
    },
    token,
  );

  await page.goto("/bookkeeping/posting-settings");
  await page.getByRole("button", { name: "Create missing accounts" }).click();
  await expect(page.getByText(/Created \d+ accounts\./)).toBeVisible();
  const table = page.getByRole("table", {
    name: "Clearing account by gateway",
  });
  const chooser = table.getByRole("combobox", {
    name: "Clearing account for Shop Gateway",
  });
  await chooser.selectOption({ label: "1026 Shop Gateway Clearing" });
  const chosen = await chooser.inputValue();
  await page.getByRole("button", { name: "Confirm cut-over" }).click();
  await expect(page.getByText("Posting settings saved.")).toBeVisible();
  await expectNoSeriousA11yViolations(page, "posting settings with a gateway");

  await page.reload();
  await expect(
    page.getByRole("combobox", { name: "Clearing account for Shop Gateway" }),
  ).toHaveValue(chosen);
  // Its payouts can name it, so they clear that account.
  await expect(page.getByLabel("Gateway", { exact: true })).toBeVisible();
});
