// A bank account with statement lines entered through the service: a rule made in the rules
// view posts the fees once confirmed, a receipt is matched to its open invoice (which then shows
// paid), and March is reconciled to its closing balance; after a reload it is still finished.
import { expectNoSeriousA11yViolations } from "../harness/a11y";
import { expect, test } from "../harness/fixtures";

test("rules, matching and reconciling a bank account", async ({
  signedIn,
  service,
}) => {
  test.setTimeout(150_000);
  const { page, session } = signedIn;
  const token = session.tokens.access_token;
  const base = `/portfolios/${session.portfolio.id}`;
  const books = `${base}/bookkeeping`;

  await service.api.expectOk(
    "POST",
    `${books}/posting-settings/create-missing`,
    {},
    token,
  );
  const settings = await service.api.expectOk(
    "GET",
    `${books}/posting-settings`,
    undefined,
    token,
  );
  await service.api.expectOk(
    "PUT",
    `${books}/posting-settings`,
    {
      cutover_date: "2026-01-01",
      version: (settings.data as { settings: { version: number } }).settings
        .version,
    },
    token,
  );
  await service.api.expectOk(
    "POST",
    `${books}/accounts`,
    {
      account_code: "6700",
      account_name: "Bank Charges",
      account_type: "expense",
    },
    token,
  );
  const bank = await service.api.expectOk(
    "POST",
    `${base}/bank-accounts`,
    { name: "Business Cheque", kind: "current" },
    token,
  );
  const bankId = (bank.data as { bank_account: { id: number } }).bank_account
    .id;
  const client = await service.api.expectOk(
    "POST",
    `${base}/clients`,
    { first_name: "Thandi", company: "Mokoena Holdings" },
    token,
  );
  const invoice = await service.api.expectOk(
    "POST",
    `${base}/invoices`,
    {
      client_id: (client.data as { client: { id: number } }).client.id,
      invoice_number: "INV-200",
      status: "sent",
      issue_date: "2026-03-02",
      due_date: "2099-04-01",
      tax_rate: 15,
      items: [
        { description: "Consulting", quantity: 1, unit_price: "1000.00" },
      ],
    },
    token,
  );
  const invoiceId = (invoice.data as { invoice: { id: number } }).invoice.id;
  await service.api.expectOk(
    "POST",
    `${base}/bank-accounts/${bankId}/lines`,
    {
      lines: [
        {
          line_date: "2026-03-05",
          amount: "1150.00",
          description: "Deposit Mokoena",
          reference: "INV-200",
        },
        {
          line_date: "2026-03-20",
          amount: "-85.50",
          description: "Monthly fee",
        },
        { line_date: "2026-04-03", amount: "-40.00", description: "Cash fee" },
      ],
    },
    token,
  );

  // A rule: money out whose description contains "fee" goes to bank charges.
  await page.goto("/bookkeeping/banking/rules");
  await expect(
    page.getByRole("heading", { name: "Bank Rules", level: 1 }),
  ).toBeVisible();
  await page.getByRole("button", { name: "New rule" }).click();
  const dialog = page.getByRole("dialog");
  await dialog.getByLabel("Name", { exact: true }).fill("Bank fees");
  await dialog.getByLabel("Description text").fill("fee");
  await dialog.getByLabel("Direction").selectOption("out");
  await dialog
    .getByLabel("Account", { exact: true })
    .selectOption({ label: "6700 Bank Charges" });
  await dialog.getByRole("button", { name: "Save rule" }).click();
  await expect(dialog).toBeHidden();
  await expect(
    page.getByText("Description contains “fee” · Money out"),
  ).toBeVisible();
  await expectNoSeriousA11yViolations(page, "bank rules");

  // The rule proposes; "Confirm all" posts the two fees. The receipt is matched to its invoice.
  await page.goto("/bookkeeping/banking/matching");
  const table = page.getByRole("table", { name: "Unmatched statement lines" });
  await expect(table.getByRole("row", { name: /Monthly fee/ })).toContainText(
    "Bank fees",
  );
  await expectNoSeriousA11yViolations(page, "bank matching");
  await page.getByRole("button", { name: "Confirm all (2)" }).click();
  await expect(page.getByText("2 line(s) posted as proposed.")).toBeVisible();
  await expect(table.getByRole("row", { name: /Monthly fee/ })).toBeHidden();
  await table
    .getByRole("row", { name: /Deposit Mokoena/ })
    .getByRole("button", { name: "Match…" })
    .click();
  const match = page.getByRole("dialog");
  await match.getByRole("checkbox", { name: /INV-200/ }).check();
  await expect(match.getByTestId("match-left")).toHaveText(
    "The amounts add up to the line.",
  );
  await expectNoSeriousA11yViolations(page, "match dialog");
  await match.getByRole("button", { name: "Confirm match" }).click();
  await expect(match).toBeHidden();
  await expect(
    page
      .getByRole("table", { name: "Matched statement lines" })
      .getByRole("row", { name: /Deposit Mokoena/ }),
  ).toBeVisible();
  const paid = await service.api.expectOk(
    "GET",
    `${base}/invoices/${invoiceId}`,
    undefined,
    token,
  );
  expect((paid.data as { invoice: { status: string } }).invoice.status).toBe(
    "paid",
  );
  await page.goto(`/invoice/${invoiceId}`);
  await expect(page.getByText(/paid/i).first()).toBeVisible();

  // March: the receipt and the fee make the closing balance of 1 064.50.
  await page.goto("/bookkeeping/banking/reconcile");
  await expect(
    page.getByRole("heading", { name: "Bank Reconciliation", level: 1 }),
  ).toBeVisible();
  await page.getByLabel("Statement end date").fill("2026-03-31");
  await page.getByLabel("Closing balance").fill("1064.50");
  await page.getByRole("button", { name: "Start" }).click();
  const lines = page.getByRole("table", { name: "Ledger lines to reconcile" });
  await expect(lines.getByRole("checkbox")).toHaveCount(2);
  await expect(page.getByRole("button", { name: "Finish" })).toBeDisabled();
  await lines
    .getByRole("checkbox", { name: /Payment of invoice INV-200/ })
    .click();
  await expect(
    lines.getByRole("checkbox", { name: /Payment of invoice INV-200/ }),
  ).toBeChecked();
  await expect(page.getByTestId("reconciliation-difference")).not.toHaveText(
    /0[.,]00$/,
  );
  await lines.getByRole("checkbox", { name: /Monthly fee/ }).click();
  await expect(page.getByTestId("reconciliation-difference")).toHaveText(
    /0[.,]00$/,
  );
  await expectNoSeriousA11yViolations(page, "bank reconciliation");
  await page.getByRole("button", { name: "Finish" }).click();
  const history = page.getByRole("table", {
    name: "Reconciliations of this account",
  });
  await expect(history.getByRole("row", { name: /finished/ })).toBeVisible();

  await page.reload();
  await expect(history.getByRole("row", { name: /finished/ })).toBeVisible();
  await expect(page.getByText("Last reconciled up to")).toBeVisible();
  await expect(page.getByTestId("unreconciled-totals")).toContainText(
    "1 item(s)",
  );
});
