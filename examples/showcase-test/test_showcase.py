"""A WebDriver test of the showcase app, as a web developer writes one for a page.

`veyra webdriver` starts WebKit's WebDriver server; each session runs the app with
`veyra run APP --automation` (in a scratch home of its own) and drives its page: here it presses
the status bar button, whose service call answers in the page.

    python3 examples/showcase-test/test_showcase.py

needs Selenium (Debian: python3-selenium) and WebKitWebDriver (webkit2gtk-driver). The veyra
program is VEYRA's value, else the one on PATH. See docs/testing-apps.md.
"""
import os
import shutil
import socket
import subprocess
import tempfile
import unittest

from selenium import webdriver
from selenium.webdriver.common.by import By
from selenium.webdriver.support import expected_conditions
from selenium.webdriver.support.ui import WebDriverWait

SHOWCASE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "showcase")
VEYRA = shutil.which(os.environ.get("VEYRA", "veyra"))


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class ShowcaseTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not VEYRA:
            raise unittest.SkipTest("no veyra program: put it on PATH or name it in VEYRA")
        # The server prints its URL first; it ends, with the apps it runs, when it is terminated.
        cls.server = subprocess.Popen([VEYRA, "webdriver", "--port", str(free_port())],
                                      stdout=subprocess.PIPE, text=True)
        first_line = cls.server.stdout.readline()
        if not first_line.startswith("WebDriver server: "):
            cls.server.wait()
            raise RuntimeError("veyra webdriver did not start: " + first_line)
        cls.url = first_line.split(": ", 1)[1].strip()
        # The app's pages reach only files inside its folder; the showcase's veyra.js links to the
        # build's, so the test runs a copy with the link's file in it.
        cls.copies = tempfile.TemporaryDirectory()
        cls.app = shutil.copytree(SHOWCASE, os.path.join(cls.copies.name, "showcase"))

    @classmethod
    def tearDownClass(cls):
        cls.server.terminate()
        cls.server.wait()
        cls.server.stdout.close()
        cls.copies.cleanup()

    def setUp(self):
        options = webdriver.WebKitGTKOptions()
        options.binary_location = VEYRA
        for argument in ("run", self.app, "--automation"):
            options.add_argument(argument)
        # The session's browser is the app: its name is CFBundleDisplayName in its Info.plist.
        options.set_capability("browserName", "Veyra Showcase")
        self.driver = webdriver.Remote(command_executor=self.url, options=options)
        self.addCleanup(self.driver.quit)
        self.wait = WebDriverWait(self.driver, 15)

    def test_the_status_bar_button_asks_the_service_and_the_page_shows_the_answer(self):
        self.wait.until(expected_conditions.text_to_be_present_in_element((By.ID, "status"), "Bridge ready"))
        self.assertEqual(self.driver.title, "Veyra Showcase")
        button = self.driver.find_element(By.ID, "status-bar-toggle")
        self.assertEqual(button.text, "Hide the status bar")
        button.click()
        self.wait.until(expected_conditions.text_to_be_present_in_element((By.ID, "status-bar-outcome"),
                                                                          "status bar hidden"))
        self.assertEqual(button.text, "Show the status bar")
        # The page's own scripts and the engine's screenshots, as in a browser.
        self.assertEqual(self.driver.execute_script("return veyra.statusBar.isVisible;"), False)
        self.assertTrue(self.driver.get_screenshot_as_png().startswith(b"\x89PNG"))


if __name__ == "__main__":
    unittest.main()
